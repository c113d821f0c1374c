/*
 * Reads a file into a string through its stream buffer, in binary mode so that line ends stay
 * unchanged.
 */
#include "support/read_file.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace x12::bench {

std::string ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error(std::string("cannot read ") + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace x12::bench
