#include "platform/Mounts.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/Encoding.h"

namespace platform {
namespace {

struct Mount {
    std::string point;
    std::string type;
    std::string source;
    std::string device;  // "major:minor"
};

// Clients whose server is elsewhere on the network. FUSE clients show as
// "fuse.NAME" (NAME being the program's), some only as "fuse".
constexpr std::array<std::string_view, 18> kRemoteTypes = {"nfs",
                                                           "nfs4",
                                                           "cifs",
                                                           "smb3",
                                                           "smbfs",
                                                           "ncpfs",
                                                           "9p",
                                                           "afs",
                                                           "ceph",
                                                           "glusterfs",
                                                           "lustre",
                                                           "gpfs",
                                                           "fuse.sshfs",
                                                           "fuse.smbnetfs",
                                                           "fuse.gvfsd-fuse",
                                                           "fuse.glusterfs",
                                                           "fuse.curlftpfs",
                                                           "fuse.cephfs"};

// Network clients that keep written files in a local cache and upload them
// later, in the background or on a timer: a file written, read back and
// deleted within that delay never reaches the server. Object stores' clients
// stage a whole file locally and upload it on close, and may serve reads
// from their local copy.
constexpr std::array<std::string_view, 6> kCachingTypes = {
    "davfs", "fuse.davfs2", "fuse.rclone", "fuse.s3fs", "fuse.gcsfuse", "fuse.goofys"};

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool IsWebAddress(std::string_view source) {
    return StartsWith(source, "http://") || StartsWith(source, "https://");
}

// "scheme://user:password@host/..." without its password.
std::string WithoutPassword(std::string_view source) {
    const std::size_t scheme = source.find("://");
    if (scheme == std::string_view::npos) return std::string(source);
    const std::size_t hostStart = scheme + 3;
    const std::size_t at = source.find('@', hostStart);
    const std::size_t slash = source.find('/', hostStart);
    if (at == std::string_view::npos || (slash != std::string_view::npos && slash < at)) {
        return std::string(source);
    }
    const std::size_t colon = source.find(':', hostStart);
    if (colon == std::string_view::npos || colon > at) return std::string(source);
    return std::string(source.substr(0, colon)) + std::string(source.substr(at));
}

// mountinfo writes blanks and the like as \ooo.
std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size()) {
            const std::string oct = s.substr(i + 1, 3);
            if (oct.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(oct, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

bool Covers(const std::string& point, const std::string& path) {
    if (point == "/") return true;
    return path.compare(0, point.size(), point) == 0 &&
           (path.size() == point.size() || path[point.size()] == '/');
}

// The canonical form of the nearest existing ancestor of `path`.
std::string ExistingAncestor(std::string path) {
    if (path.empty() || path[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return "/";
        path = std::string(cwd) + "/" + path;
    }
    for (;;) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved)) return resolved;
        const auto slash = path.find_last_of('/');
        if (slash == std::string::npos || slash == 0) return "/";
        path.erase(slash);
    }
}

bool IsRemovable(const std::string& device) {
    for (const char* suffix : {"/removable", "/../removable"}) {
        std::ifstream in("/sys/dev/block/" + device + suffix);
        int flag = 0;
        if (in >> flag) return flag == 1;
    }
    return false;
}

std::vector<Mount> ReadMountTable() {
    std::vector<Mount> mounts;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        // id parent major:minor root mount-point options [optional...] - type source ...
        std::istringstream fields(line);
        std::string id, parent, device, root, point, word, type, source;
        fields >> id >> parent >> device >> root >> point;
        while (fields >> word && word != "-") {
        }
        fields >> type >> source;
        mounts.push_back(Mount{Unescape(point), Unescape(type), Unescape(source), device});
    }
    return mounts;
}

bool FindMount(std::string_view ansiPath, Mount* found) {
    const std::string path = ExistingAncestor(Encoding::AnsiToUtf8(ansiPath));
    bool any = false;
    for (const Mount& m : ReadMountTable()) {
        // Later lines mount over earlier ones, so an equal length replaces.
        if (Covers(m.point, path) && (!any || m.point.size() >= found->point.size())) {
            *found = m;
            any = true;
        }
    }
    return any;
}

constexpr std::array<std::string_view, 20> kPseudoTypes = {
    "proc",      "sysfs",   "devtmpfs",    "devpts",     "cgroup", "cgroup2",  "securityfs",
    "debugfs",   "tracefs", "mqueue",      "pstore",     "bpf",    "configfs", "fusectl",
    "hugetlbfs", "autofs",  "binfmt_misc", "rpc_pipefs", "nsfs",   "efivarfs"};

DriveType DriveOf(std::string_view type, std::string_view device) {
    for (std::string_view pseudo : kPseudoTypes) {
        if (type == pseudo) return DriveType::NoRootDir;
    }
    if (type == "iso9660" || type == "udf") return DriveType::CdRom;
    if (type == "tmpfs" || type == "ramfs") return DriveType::RamDisk;
    if (!device.empty() && IsRemovable(std::string(device))) return DriveType::Removable;
    return DriveType::Fixed;
}

}  // namespace

Mounts::Client Mounts::Classify(std::string_view type, std::string_view source,
                                std::string_view device) {
    Client c{std::string(type), Encoding::Utf8ToAnsi(WithoutPassword(source)), DriveType::Remote,
             false};
    // A WebDAV client over FUSE may call itself plain "fuse": its source is
    // the server's address.
    const bool webDav = type == "fuse" && IsWebAddress(source);
    if (webDav || std::ranges::find(kCachingTypes, type) != kCachingTypes.end()) {
        c.cachesWrites = true;
    } else if (std::ranges::find(kRemoteTypes, type) == kRemoteTypes.end()) {
        c.drive = DriveOf(type, device);
    }
    return c;
}

Mounts::Client Mounts::ClientOf(std::string_view path) {
    Mount m;
    return FindMount(path, &m) ? Classify(m.type, m.source, m.device) : Client{};
}

DriveType Mounts::GetDriveType(std::string_view path) { return ClientOf(path).drive; }

std::vector<Mounts::MountPoint> Mounts::List() {
    std::vector<MountPoint> list;
    for (const Mount& m : ReadMountTable()) {
        std::string path = Encoding::Utf8ToAnsi(m.point);
        if (path.back() != '/') path += '/';
        list.push_back(MountPoint{path, Classify(m.type, m.source, m.device).drive});
    }
    return list;
}

}  // namespace platform
