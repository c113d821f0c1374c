#include "exports/library_state.h"

namespace x12 {

LibraryState& State() {
    static LibraryState state;
    return state;
}

}  // namespace x12
