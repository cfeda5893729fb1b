#pragma once
// TKvxFmtLabel: the lighter markup label (KvxFmtMarkup) of the titled forms' information line: a
// one-pixel shadow, a palette of 37 colours, and an alignment of its own (Align, TKvxAlign) that
// places the label inside its parent in place of the base control's. Size and place are worked
// out when the caption, the font, the alignment or the parent's size change, never inside the
// paint: the label only grows to its caption (AutoSize, the base label's, fits the caption's
// text). FAcces is off while the label resizes, moves or clears itself, so that those changes
// start no nested paint.

#include "platform/toolkit/StdCtrls.h"

#include <QSize>

#include <memory>
#include <vector>

namespace KvxFmtLabelTypes {
Q_NAMESPACE

enum TKvxAlign { alMNone, alMTop, alMBottom, alMLeft, alMRight, alMCenter };
Q_ENUM_NS(TKvxAlign)
} // namespace KvxFmtLabelTypes

using KvxFmtLabelTypes::TKvxAlign;
using enum KvxFmtLabelTypes::TKvxAlign;

class TKvxFmtLabel : public TLabel
{
    Q_OBJECT
    Q_PROPERTY(KvxFmtLabelTypes::TKvxAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(TColor ShadowColor READ ShadowColor WRITE SetShadowColor)
public:
    explicit TKvxFmtLabel(TComponent *owner);
    ~TKvxFmtLabel() override;

    TKvxAlign Align() const { return FAlign; }
    void SetAlign(TKvxAlign value);
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor value);
    // The caption's size: the widest line and the lines' heights summed.
    QSize CaptionSize() const { return FCaptionSize; }
    // False while the label changes its own bounds or clears itself.
    bool Acces() const { return FAcces; }
    // One line of the caption as measured: its segments, each with its font, and its size.
    struct TMeasuredLine;
    // The captions measured last are kept, with their fonts, for labels that show them again;
    // the labels module's shut-down forgets them, before the fonts' application goes.
    static void ForgetMeasuredCaptions();

    void SetBounds(int left, int top, int width, int height) override;
    void SetParent(TWinControl *parent) override;
    void Loaded() override;

protected:
    void Paint() override;
    void TextChanged() override;
    void FontChanged() override;
    void WndProc(TMessage &message) override;
    // A caption's extent measured before in the same font, with the same flags, is taken again.
    QRect TextExtent(const QString &text, QRect rect, unsigned flags) override;

private:
    // Reads and measures the caption, grows the label to it and places it.
    void Relayout();
    void Measure();
    // Measures the caption unless it was measured since it or the font last changed.
    void EnsureMeasured();
    void Place();
    bool PlacedForParentSize() const;
    void DrawLines(TCanvas &canvas);

    bool FAcces = true;
    TKvxAlign FAlign = alMNone;
    TColor FShadowColor = clBtnShadow;
    // Shared with the labels that show the same caption in the same font.
    std::shared_ptr<const std::vector<TMeasuredLine>> FLines;
    bool FMeasured = false;
    QSize FCaptionSize;
    // The parent's client size the label was last placed in.
    QSize FPlacedIn;
};
