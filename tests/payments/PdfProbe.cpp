/*
 * Parses PDF bytes once on construction, keeping page sizes and squeezed texts, and goes back to
 * the bytes for pictures and fonts. Bytes that do not load, or hold no page, leave the probe
 * invalid with empty lists.
 */
#include "PdfProbe.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

QString squeezed(const QString &text)
{
    QString out = text;
    // Must come before the pattern, which matches only plain spaces and tabs. Line breaks are
    // kept.
    out.replace(QChar(0x00A0), QLatin1Char(' '));
    static const QRegularExpression spaces(QStringLiteral("[ \\t]+"));
    out.replace(spaces, QStringLiteral(" "));
    return out;
}

PdfProbe::PdfProbe(QByteArray pdf)
    : m_pdf(std::move(pdf))
{
    // Declared before the document so that it outlives it, as the document reads from the buffer.
    QBuffer buffer(&m_pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    m_valid = document.status() == QPdfDocument::Status::Ready && document.pageCount() > 0;
    for (int i = 0; m_valid && i < document.pageCount(); ++i) {
        m_sizes << document.pagePointSize(i);
        m_texts << squeezed(document.getAllText(i).text());
    }
}

QImage PdfProbe::render(int page, double pixelsPerPoint) const
{
    // QBuffer needs a byte array it may change, which a const method cannot give from the member.
    QByteArray bytes = m_pdf;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    const QSize size = (document.pagePointSize(page) * pixelsPerPoint).toSize();
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, document.render(page, size));
    return out;
}

QStringList PdfProbe::fonts() const
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdffonts"));
    QTemporaryDir dir;
    if (tool.isEmpty() || !dir.isValid())
        return {};
    const QString file = dir.filePath(QStringLiteral("doc.pdf"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(m_pdf) != m_pdf.size())
        return {};
    // Flushes the bytes to disk before pdffonts opens the file.
    out.close();
    QProcess process;
    process.start(tool, {file});
    if (!process.waitForFinished(30000))
        return {};
    QStringList rows = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two heading lines: the column names and a rule.
    return rows.mid(2);
}
