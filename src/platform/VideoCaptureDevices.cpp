#include "platform/VideoCaptureDevices.h"

#include <QDir>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace VideoCaptureDevices {

std::optional<bool> anyPresent(const QString &folder)
{
#ifdef Q_OS_LINUX
    const QStringList nodes = QDir(folder).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
    for (const QString &node : nodes) {
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + node);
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
        if (own & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE))
            return true;
    }
    return false;
#else
    Q_UNUSED(folder);
    return std::nullopt;
#endif
}

} // namespace VideoCaptureDevices
