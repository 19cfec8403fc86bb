#pragma once

#include <QByteArray>
#include <QTemporaryFile>

#include <cstdio>

// Collects what the process writes to stdout or stderr (its own prints and Qt's) from
// construction until finish(), by pointing the stream's descriptor at a temporary file.
class StreamCapture {
public:
    explicit StreamCapture(std::FILE *stream);
    ~StreamCapture();
    StreamCapture(const StreamCapture &) = delete;
    StreamCapture &operator=(const StreamCapture &) = delete;

    [[nodiscard]] bool isCapturing() const { return m_saved >= 0; }
    // Gives the stream back and returns what was written to it; later calls return the same.
    QByteArray finish();

private:
    std::FILE *m_stream;
    QTemporaryFile m_file;
    int m_target = -1;
    int m_saved = -1;
    QByteArray m_text;
};
