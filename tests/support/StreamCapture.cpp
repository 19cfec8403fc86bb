/*
 * Redirects a C stream at the descriptor level, so output that goes straight to the descriptor is
 * caught along with buffered prints. A duplicate of the old descriptor is kept, and finish(),
 * which the destructor also calls, puts it back.
 */
#include "StreamCapture.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#define tarvo_dup _dup
#define tarvo_dup2 _dup2
#define tarvo_close _close
#define tarvo_fileno _fileno
#define tarvo_open_write(path) _open(path, _O_WRONLY | _O_TRUNC | _O_BINARY)
#else
#include <unistd.h>
#define tarvo_dup dup
#define tarvo_dup2 dup2
#define tarvo_close close
#define tarvo_fileno fileno
#define tarvo_open_write(path) open(path, O_WRONLY | O_TRUNC)
#endif

StreamCapture::StreamCapture(std::FILE *stream)
    : m_stream(stream)
{
    if (!m_file.open())
        return;
    m_target = tarvo_open_write(QFile::encodeName(QDir::toNativeSeparators(m_file.fileName())).constData());
    if (m_target < 0)
        return;
    // Text buffered before the capture must still reach the old target, not the file.
    std::fflush(m_stream);
    m_saved = tarvo_dup(tarvo_fileno(m_stream));
    if (m_saved >= 0 && tarvo_dup2(m_target, tarvo_fileno(m_stream)) < 0) {
        tarvo_close(m_saved);
        m_saved = -1;
    }
}

StreamCapture::~StreamCapture()
{
    finish();
}

QByteArray StreamCapture::finish()
{
    if (m_saved >= 0) {
        // Flushed while the descriptor still points at the file, or the last prints would escape
        // the capture.
        std::fflush(m_stream);
        tarvo_dup2(m_saved, tarvo_fileno(m_stream));
        tarvo_close(m_saved);
        m_saved = -1;
        m_file.seek(0);
        m_text = m_file.readAll();
    }
    if (m_target >= 0) {
        tarvo_close(m_target);
        m_target = -1;
    }
    return m_text;
}
