// A directory of its own for one test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vq::test {

// The constructor makes a uniquely named directory under the system's temporary folder and the
// destructor deletes it, so a path from Path or File is good only while the object lives. Write
// and Read are static, take whole paths and work in binary mode, so bytes pass unchanged.
class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp replaces the six X's in place, so it needs a writable buffer; the result is then
        // the real path.
        std::string pattern = (std::filesystem::temp_directory_path() / "kolvex-test-XXXXXX");
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        FPath = pattern;
    }
    ~ScratchDir() {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ec;
        std::filesystem::remove_all(FPath, ec);
    }
    // A copy would delete the directory while the other object still uses it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return FPath; }
    std::string File(const std::string& name) const { return FPath + "/" + name; }
    // Names of the files in the directory.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(FPath))
            names.push_back(e.path().filename().string());
        return names;
    }

    static void Write(const std::string& fileName, const std::string& content) {
        std::ofstream(fileName, std::ios::binary) << content;
    }
    static std::string Read(const std::string& fileName) {
        std::ifstream in(fileName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string FPath;
};

} // namespace vq::test
