#pragma once

#include <QString>

#include <optional>

// Whether the system has a camera, read from the video devices themselves, without starting a
// multimedia back-end (which loads its plugins and connects to the audio server). On Linux a
// camera is a V4L2 device that captures video; elsewhere the answer is unknown.
namespace VideoCaptureDevices {
// True or false on Linux: some "video*" node of `folder` opens and says it captures video.
// Empty where the system offers no such reading.
[[nodiscard]] std::optional<bool> anyPresent(const QString &folder = QStringLiteral("/dev"));
} // namespace VideoCaptureDevices
