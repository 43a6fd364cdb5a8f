// The least a program can do to make an unpacked tree: the files of a name list, each of the
// same size, made with the calls the unpack run uses (a folder made and opened beside its
// parent, an unnamed file in it, written, linked in, closed), on threads that each own whole
// folders. No archive is read. bench/compare times it beside `xpac unpack --jobs N`, so that
// the table shows how close the run comes to what the file system allows.
//
// Usage: minimal_writer THREADS SIZE LIST OUTPUT
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Folder {
    std::string path; // relative to the output, without the closing "/"
    std::vector<std::string> files;
};

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Opens the folder `path` below `root`, making each part inside its parent.
int OpenFolder(int root, const std::string& path) {
    int parent = ::dup(root);
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string part = path.substr(start, end - start);
        if (::mkdirat(parent, part.c_str(), 0777) != 0 && errno != EEXIST) {
            Fail("mkdirat " + path);
        }
        const int child =
            ::openat(parent, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) {
            Fail("openat " + path);
        }
        ::close(parent);
        parent = child;
        start = end + 1;
    }
    return parent;
}

void MakeFile(int folder, const std::string& name, const std::string& data) {
    const int file = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (file < 0) {
        Fail("O_TMPFILE " + name);
    }
    if (::write(file, data.data(), data.size()) != static_cast<ssize_t>(data.size())) {
        Fail("write " + name);
    }
    if (::linkat(file, "", folder, name.c_str(), AT_EMPTY_PATH) != 0) {
        // Without the capability the direct link needs, the run links through /proc.
        char entry[32];
        std::snprintf(entry, sizeof entry, "/proc/self/fd/%d", file);
        if (::linkat(AT_FDCWD, entry, folder, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            Fail("linkat " + name);
        }
    }
    if (::close(file) != 0) {
        Fail("close " + name);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: minimal_writer THREADS SIZE LIST OUTPUT\n");
        return 2;
    }
    try {
        const auto threads = static_cast<unsigned>(std::stoul(argv[1]));
        const std::string data(std::stoul(argv[2]), 'x');
        std::vector<Folder> folders;
        std::map<std::string, std::size_t> folderIndex;
        std::ifstream list(argv[3]);
        for (std::string line; std::getline(list, line);) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            const std::size_t slash = line.rfind('/');
            const std::string folder = slash == std::string::npos ? "" : line.substr(0, slash);
            const auto [found, added] = folderIndex.emplace(folder, folders.size());
            if (added) {
                folders.push_back({folder, {}});
            }
            folders[found->second].files.push_back(line.substr(slash + 1));
        }
        if (::mkdir(argv[4], 0777) != 0 && errno != EEXIST) {
            Fail(argv[4]);
        }
        const int root = ::open(argv[4], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (root < 0) {
            Fail(argv[4]);
        }
        std::vector<std::thread> workers;
        std::vector<std::string> failures(threads);
        for (unsigned t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                try {
                    // Folder i to thread i mod THREADS, in list order.
                    for (std::size_t i = t; i < folders.size(); i += threads) {
                        const int folder = folders[i].path.empty()
                                               ? ::dup(root)
                                               : OpenFolder(root, folders[i].path);
                        for (const std::string& name : folders[i].files) {
                            MakeFile(folder, name, data);
                        }
                        ::close(folder);
                    }
                } catch (const std::exception& error) {
                    failures[t] = error.what();
                }
            });
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
        for (const std::string& failure : failures) {
            if (!failure.empty()) {
                std::fprintf(stderr, "minimal_writer: %s\n", failure.c_str());
                return 1;
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "minimal_writer: %s\n", error.what());
        return 1;
    }
    return 0;
}
