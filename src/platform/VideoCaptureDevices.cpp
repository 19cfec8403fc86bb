#include "platform/VideoCaptureDevices.h"

#include <QFile>

#ifdef Q_OS_LINUX
#include <dirent.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#endif

namespace VideoCaptureDevices {

std::optional<bool> anyPresent(const QString &folder)
{
#ifdef Q_OS_LINUX
    // Read with readdir: asked once a second while the login screen is open, and /dev holds
    // hundreds of entries that need no closer look.
    const QByteArray dirPath = QFile::encodeName(folder);
    DIR *dir = ::opendir(dirPath.constData());
    if (!dir)
        return false;
    bool found = false;
    while (!found) {
        const dirent *entry = ::readdir(dir);
        if (!entry)
            break;
        if (std::strncmp(entry->d_name, "video", 5) != 0)
            continue;
        const QByteArray path = dirPath + '/' + entry->d_name;
        // Non-blocking: asking what a device can do must not wait for a device in use.
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        v4l2_capability caps{};
        const bool answered = ::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
        ::close(fd);
        if (!answered)
            continue;
        // A camera also has metadata nodes, which capture nothing; the node's own
        // capabilities tell them apart where the driver gives them.
        const quint32 own = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
        found = (own & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)) != 0;
    }
    ::closedir(dir);
    return found;
#else
    Q_UNUSED(folder);
    return std::nullopt;
#endif
}

} // namespace VideoCaptureDevices
