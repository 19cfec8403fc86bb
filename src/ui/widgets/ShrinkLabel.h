#pragma once

#include "ui/theme/TextStyle.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class QTextLayout;

// A label whose text shrinks to fit: when the text does not fit its box on at most
// maxLines lines, the font is lowered in 1 px steps down to a minimum; text that still
// does not fit ends with an ellipsis. maxLines 0 means no limit (the text wraps freely).
class ShrinkLabel : public QWidget {
    Q_OBJECT
public:
    explicit ShrinkLabel(QWidget *parent = nullptr);
    ShrinkLabel(const QString &text, const TextStyle &style, QWidget *parent = nullptr);
    ~ShrinkLabel() override;

    void setText(const QString &text);
    [[nodiscard]] QString text() const { return m_text; }
    void setTextStyle(const TextStyle &style);
    [[nodiscard]] TextStyle textStyle() const { return m_style; }
    // Smallest pixel size the font shrinks to before the text is cut; default 12.
    void setMinimumFontSize(int pixelSize);
    [[nodiscard]] int minimumFontSize() const { return m_minimumSize; }
    void setMaxLines(int lines);
    [[nodiscard]] int maxLines() const { return m_maxLines; }
    // Whether the box's height counts when fitting (default yes); a footer strip lower than
    // one line of text fits on width only and lets the glyphs' empty margins clip.
    void setFitHeight(bool fitHeight);
    [[nodiscard]] bool fitHeight() const { return m_fitHeight; }
    // Horizontal alignment of each line (Qt::AlignJustify justifies wrapped lines) and
    // vertical alignment of the block; default left and vertically centred.
    void setAlignment(Qt::Alignment alignment);
    [[nodiscard]] Qt::Alignment alignment() const { return m_alignment; }

    // What the last layout chose: the font's pixel size, the lines shown, and whether the
    // text had to be cut.
    [[nodiscard]] int fittedPixelSize() const;
    [[nodiscard]] QStringList displayedLines() const;
    [[nodiscard]] bool isElided() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Fit;
    [[nodiscard]] Fit compute(double width, double height) const;
    [[nodiscard]] QString layoutText() const;
    void invalidate();
    const Fit &currentFit() const;

    QString m_text;
    TextStyle m_style;
    int m_minimumSize = 12;
    int m_maxLines = 1;
    bool m_fitHeight = true;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    mutable std::unique_ptr<Fit> m_fit;
};
