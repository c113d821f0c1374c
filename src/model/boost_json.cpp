// The one translation unit that compiles Boost.JSON, so it is built with our flags and sanitizers.
#include <boost/json/src.hpp>
