#include "platform/Mounts.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/TempDir.h"

using platform::DriveType;
using platform::Mounts;

TEST(MountsTest, KindOfTheMountThatHoldsThePath) {
    EXPECT_EQ(Mounts::GetDriveType("/dev/shm"), DriveType::RamDisk);
    EXPECT_EQ(Mounts::GetDriveType("/dev/shm/not/yet/there"), DriveType::RamDisk)
        << "a path not there yet is on the mount of its nearest ancestor";
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path("/dev/shm");
    EXPECT_EQ(Mounts::GetDriveType("some/relative/dir"), DriveType::RamDisk)
        << "relative to the current directory";
    EXPECT_EQ(Mounts::GetDriveType(""), DriveType::RamDisk);
    std::filesystem::current_path(saved);
}

// A tmpfs mounted on the local disk, under a name with a blank (\040 in the
// mount table): the longest mount point wins.
TEST(MountsTest, MountPointsWithBlanksAndNestedMounts) {
    if (LocalDiskBase().empty()) GTEST_SKIP() << "no writable mount of a disk on this machine";
    TempDir disk(LocalDiskBase());
    EXPECT_EQ(Mounts::GetDriveType(disk.Path()), DriveType::Fixed);
    const std::string inner = disk.Path() + "/with blank";
    std::filesystem::create_directory(inner);
    std::filesystem::create_directory(inner + "s");
    TmpfsMount ram("1m", "", inner);
    if (!ram.Mounted()) GTEST_SKIP() << "mounting needs root";
    EXPECT_EQ(Mounts::GetDriveType(inner + "/file"), DriveType::RamDisk);
    EXPECT_EQ(Mounts::GetDriveType(inner + "s"), DriveType::Fixed) << "no path under the mount";
}

// How each kind of client is taken, from the type and source of its line in
// the mount table.
TEST(MountsTest, NetworkClientsAndThoseThatCacheWrites) {
    const struct {
        const char *type, *source;
        DriveType drive;
        bool caches;
        const char* shownSource;
    } cases[] = {
        {"fuse.sshfs", "me@127.0.0.1:/srv", DriveType::Remote, false, "me@127.0.0.1:/srv"},
        {"fuse.smbnetfs", "smbnetfs", DriveType::Remote, false, "smbnetfs"},
        {"nfs4", "nas:/export", DriveType::Remote, false, "nas:/export"},
        {"cifs", "//nas/partage", DriveType::Remote, false, "//nas/partage"},
        {"fuse.rclone", "smb:dalvex", DriveType::Remote, true, "smb:dalvex"},
        {"fuse.s3fs", "s3fs", DriveType::Remote, true, "s3fs"},
        {"fuse.gcsfuse", "bucket", DriveType::Remote, true, "bucket"},
        {"davfs", "https://dav.example/", DriveType::Remote, true, "https://dav.example/"},
        // A WebDAV client that calls itself plain "fuse", known by its address;
        // a password in it is not repeated.
        {"fuse", "http://moi:secret@127.0.0.1:8080/d", DriveType::Remote, true,
         "http://moi@127.0.0.1:8080/d"},
        {"fuse", "/dev/sdb1", DriveType::Fixed, false, "/dev/sdb1"},
        {"tmpfs", "tmpfs", DriveType::RamDisk, false, "tmpfs"},
        {"proc", "proc", DriveType::NoRootDir, false, "proc"},
        {"ext4", "/dev/vda1", DriveType::Fixed, false, "/dev/vda1"},
    };
    for (const auto& c : cases) {
        const Mounts::Client client = Mounts::Classify(c.type, c.source);
        EXPECT_EQ(std::tuple(client.drive, client.cachesWrites, client.source, client.type),
                  std::tuple(c.drive, c.caches, c.shownSource, c.type))
            << c.type << " " << c.source;
    }
    EXPECT_EQ(Mounts::ClientOf("/dev/shm/x").type, "tmpfs") << "the mount that holds the path";
}
