#pragma once

#include <memory>
#include <mutex>

namespace x12 {

// A shared object that one thread may replace or drop while others take references to it; a
// reference taken keeps its object alive. Guarded by a mutex instead of being an
// std::atomic<std::shared_ptr>, whose libstdc++ 12 load releases its inner lock without release
// order, which ThreadSanitizer rightly reports as a race with a later store.
template <class T>
class SharedSlot {
  public:
    std::shared_ptr<T> load() const {
        std::lock_guard lock(_lock);
        return _value;
    }

    // The replaced object is released after the lock, should it be the last reference.
    void store(std::shared_ptr<T> value) {
        {
            std::lock_guard lock(_lock);
            _value.swap(value);
        }
    }

  private:
    mutable std::mutex _lock;
    std::shared_ptr<T> _value;
};

}  // namespace x12
