// Build tool: compresses every file of the built front end with brotli into a C++ source
// holding the table of embedded assets. Usage: embed_assets DIST_FOLDER OUTPUT.cpp
// The output is rewritten only when it changes, so an unchanged front end rebuilds nothing.
#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string compress(const std::string& data) {
    std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 64, '\0');
    std::size_t length = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                               reinterpret_cast<const std::uint8_t*>(data.data()), &length,
                               reinterpret_cast<std::uint8_t*>(out.data()))) {
        return {};
    }
    out.resize(length);
    return out;
}

// A C++ string literal for a path: only printable ASCII is written as is.
std::string literal(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\' || c < 0x20 || c > 0x7e) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03o", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: embed_assets DIST_FOLDER OUTPUT.cpp\n");
        return 2;
    }
    fs::path dist = argv[1];
    std::error_code error;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(dist, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (it->is_regular_file()) files.push_back(it->path());
    }
    if (error || files.empty()) {
        std::fprintf(stderr, "embed_assets: no files in %s\n", dist.c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());

    std::ostringstream out;
    out << "// Generated from the built front end by tools/embed_assets. Do not edit.\n"
           "#include \"lib/app_context.h\"\n\n#include <cstdint>\n\nnamespace lib {\nnamespace {\n\n";
    std::ostringstream table;
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string data = read(files[i]);
        std::string packed = compress(data);
        if (packed.empty() && !data.empty()) {
            std::fprintf(stderr, "embed_assets: could not compress %s\n", files[i].c_str());
            return 1;
        }
        out << "constexpr std::uint8_t FILE_" << i << "[] = {";
        for (std::size_t b = 0; b < packed.size(); ++b) {
            if (b % 24 == 0) out << "\n   ";
            out << ' ' << static_cast<unsigned>(static_cast<unsigned char>(packed[b])) << ',';
        }
        out << "\n};\n\n";
        std::string path = "/" + fs::relative(files[i], dist).generic_string();
        table << "    {" << literal(path) << ", FILE_" << i << ", " << data.size() << "},\n";
    }
    out << "constexpr shell::assets::Asset TABLE[] = {\n" << table.str() << "};\n\n}  // namespace\n\n"
        << "std::span<const shell::assets::Asset> front_end_assets() { return TABLE; }\n\n}  // namespace lib\n";

    std::string text = out.str();
    if (fs::exists(argv[2]) && read(argv[2]) == text) return 0;
    fs::path target = argv[2];
    fs::path temporary = target;
    temporary += ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << text;
        if (!file) {
            std::fprintf(stderr, "embed_assets: could not write %s\n", temporary.c_str());
            return 1;
        }
    }
    fs::rename(temporary, target, error);
    if (error) {
        std::fprintf(stderr, "embed_assets: could not write %s\n", target.c_str());
        return 1;
    }
    return 0;
}
