#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace x12 {

// A text of a map record, or none: a view into the TextArena of the map that read it (which
// the map keeps alive), or into a literal. Reads like std::optional<std::string>.
class MapText {
  public:
    MapText() = default;
    MapText(std::nullopt_t) {}
    // Only literals convert implicitly: they outlive every map.
    template <size_t N>
    MapText(const char (&literal)[N]) : _view(literal, N - 1) {}
    // The caller keeps the bytes alive as long as the text.
    explicit MapText(std::string_view held) : _view(held.data() ? held : std::string_view("")) {}

    template <size_t N>
    MapText& operator=(const char (&literal)[N]) {
        _view = std::string_view(literal, N - 1);
        return *this;
    }

    bool has_value() const { return _view.data() != nullptr; }
    explicit operator bool() const { return has_value(); }
    const std::string_view& operator*() const { return _view; }
    const std::string_view* operator->() const { return &_view; }
    void reset() { _view = {}; }
    std::string value_or(std::string_view fallback) const {
        return std::string(has_value() ? _view : fallback);
    }
    operator std::optional<std::string_view>() const {
        if (!has_value()) return std::nullopt;
        return _view;
    }
    operator std::optional<std::string>() const {
        if (!has_value()) return std::nullopt;
        return std::string(_view);
    }

    friend bool operator==(const MapText& text, std::string_view other) {
        return text.has_value() && text._view == other;
    }
    friend bool operator==(const MapText& text, std::nullopt_t) { return !text.has_value(); }
    friend bool operator==(const MapText& text, const MapText& other) {
        return text.has_value() == other.has_value() && text._view == other._view;
    }
    template <size_t N>
    friend bool operator==(const MapText& text, const char (&literal)[N]) {
        return text == std::string_view(literal, N - 1);
    }

  private:
    std::string_view _view;
};

// The bytes of a map's texts, in a few large blocks instead of one allocation per text.
class TextArena {
  public:
    TextArena() = default;
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    MapText Copy(std::string_view text) {
        if (text.size() > _left) Grow(text.size());
        char* held = _next;
        if (!text.empty()) std::memcpy(held, text.data(), text.size());
        _next += text.size();
        _left -= text.size();
        return MapText(std::string_view(held, text.size()));
    }

  private:
    void Grow(size_t needed);

    std::vector<std::unique_ptr<char[]>> _blocks;
    char* _next = nullptr;
    size_t _left = 0;
    size_t _blockSize = 0;
};

// The arenas whose texts a map's records point into: copies and merges of maps share them.
using TextArenas = std::vector<std::shared_ptr<const TextArena>>;

}  // namespace x12
