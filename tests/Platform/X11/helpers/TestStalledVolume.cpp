// A volume whose files never answer a read, as a network or FUSE mount does when its server hangs:
// a minimal FUSE file system over /dev/fuse (no library) holding one regular file. Looking the
// file up, its attributes and opening it answer at once; a read is never answered, so a program
// reading it waits until this helper ends (then the kernel fails the read).
// Usage: tovan_test_stalled_volume MOUNTPOINT NAME SIZE
// Reports on stdout "ready" once mounted, "unavailable <reason>" when it cannot mount (no
// permission to), and "read" for each read asked of the file. Unmounts when terminated.
#include <linux/fuse.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* mountPoint = nullptr;

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void unmountAndExit(int)
{
    ::umount2(mountPoint, MNT_DETACH);
    ::_exit(0);
}

void reply(int device, const fuse_in_header& request, int error, const void* payload = nullptr, size_t size = 0)
{
    fuse_out_header header{};
    header.len = uint32_t(sizeof header + size);
    header.error = -error;
    header.unique = request.unique;
    std::vector<char> out(sizeof header + size);
    std::memcpy(out.data(), &header, sizeof header);
    if (size)
        std::memcpy(out.data() + sizeof header, payload, size);
    [[maybe_unused]] const ssize_t written = ::write(device, out.data(), out.size());
}

fuse_attr attributes(uint64_t node, uint64_t size)
{
    fuse_attr attr{};
    attr.ino = node;
    attr.nlink = 1;
    attr.blksize = 4096;
    if (node == FUSE_ROOT_ID) {
        attr.mode = S_IFDIR | 0755;
    } else {
        attr.mode = S_IFREG | 0644;
        attr.size = size;
        attr.blocks = (size + 511) / 512;
    }
    return attr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        say("unavailable usage");
        return 2;
    }
    mountPoint = argv[1];
    const std::string name = argv[2];
    const uint64_t size = std::strtoull(argv[3], nullptr, 10);
    constexpr uint64_t fileNode = 2;

    const int device = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (device < 0) {
        say(std::string("unavailable ") + std::strerror(errno));
        return 1;
    }
    const std::string options = "fd=" + std::to_string(device) + ",rootmode=40000,user_id=" + std::to_string(::getuid())
                                + ",group_id=" + std::to_string(::getgid()) + ",allow_other";
    if (::mount("stalled", mountPoint, "fuse.stalled", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        say(std::string("unavailable ") + std::strerror(errno));
        return 1;
    }
    std::signal(SIGTERM, unmountAndExit);
    std::signal(SIGINT, unmountAndExit);
    std::signal(SIGHUP, unmountAndExit);

    std::vector<char> buffer(FUSE_MIN_READ_BUFFER + 1024 * 1024);
    bool announced = false;
    for (;;) {
        const ssize_t got = ::read(device, buffer.data(), buffer.size());
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == ENOENT))
            continue;
        if (got < ssize_t(sizeof(fuse_in_header)))
            break; // unmounted
        fuse_in_header request;
        std::memcpy(&request, buffer.data(), sizeof request);
        const char* body = buffer.data() + sizeof request;
        switch (request.opcode) {
        case FUSE_INIT: {
            fuse_init_out init{};
            init.major = FUSE_KERNEL_VERSION;
            init.minor = FUSE_KERNEL_MINOR_VERSION;
            init.max_write = 128 * 1024;
            init.time_gran = 1;
            reply(device, request, 0, &init, sizeof init);
            if (!announced) {
                announced = true;
                say("ready");
            }
            break;
        }
        case FUSE_LOOKUP: {
            if (request.nodeid != FUSE_ROOT_ID || name != body) {
                reply(device, request, ENOENT);
                break;
            }
            fuse_entry_out entry{};
            entry.nodeid = fileNode;
            entry.attr = attributes(fileNode, size);
            reply(device, request, 0, &entry, sizeof entry);
            break;
        }
        case FUSE_GETATTR: {
            fuse_attr_out out{};
            out.attr = attributes(request.nodeid, size);
            reply(device, request, 0, &out, sizeof out);
            break;
        }
        case FUSE_OPEN:
        case FUSE_OPENDIR: {
            fuse_open_out out{};
            reply(device, request, 0, &out, sizeof out);
            break;
        }
        case FUSE_READ:
            say("read"); // never answered
            break;
        case FUSE_READDIR:
            reply(device, request, 0); // empty
            break;
        case FUSE_ACCESS:
        case FUSE_FLUSH:
        case FUSE_RELEASE:
        case FUSE_RELEASEDIR:
            reply(device, request, 0);
            break;
        case FUSE_FORGET:
        case FUSE_BATCH_FORGET:
        case FUSE_INTERRUPT:
            break; // no answer expected
        case FUSE_DESTROY:
            reply(device, request, 0);
            unmountAndExit(0);
            break;
        default:
            reply(device, request, ENOSYS);
            break;
        }
    }
    unmountAndExit(0);
}
