#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Reads PDF bytes the way a person checking a printout would: page sizes, the text of each
// page, the pages as pictures, and the fonts as poppler's pdffonts lists them.
class PdfProbe {
public:
    explicit PdfProbe(QByteArray pdf);

    [[nodiscard]] bool isValid() const { return m_valid; }
    [[nodiscard]] int pageCount() const { return m_sizes.size(); }
    [[nodiscard]] QSizeF pageSize(int page) const { return m_sizes.value(page); }
    // The page's text, runs of white space (no-break spaces included) made single spaces.
    [[nodiscard]] QString text(int page) const { return m_texts.value(page); }
    [[nodiscard]] QString allText() const { return m_texts.join(QLatin1Char('\n')); }
    // The page on white at `pixelsPerPoint`.
    [[nodiscard]] QImage render(int page, double pixelsPerPoint = 2) const;
    // pdffonts' table rows (name, type, encoding, emb, …), one string each; empty when the
    // tool is missing (scripts/setup installs poppler-utils).
    [[nodiscard]] QStringList fonts() const;

    // The smallest rectangle holding every pixel for which `match` holds; empty for none.
    template <typename Match> static QRect bounds(const QImage &image, Match match, QRect within = {})
    {
        if (within.isNull())
            within = image.rect();
        QRect found;
        for (int y = within.top(); y <= within.bottom(); ++y)
            for (int x = within.left(); x <= within.right(); ++x)
                if (match(QColor(image.pixel(x, y))))
                    found |= QRect(x, y, 1, 1);
        return found;
    }
    static bool isInk(const QColor &c) { return c.lightness() < 200; }

private:
    QByteArray m_pdf;
    bool m_valid = false;
    QList<QSizeF> m_sizes;
    QStringList m_texts;
};

// Two spaces in the source text may come back as one: compare texts through this.
QString squeezed(const QString &text);
