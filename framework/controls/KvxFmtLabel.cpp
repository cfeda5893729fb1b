#include "framework/controls/KvxFmtLabel.h"

#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxFmtMarkup.h"

#include <QFontMetrics>

#include <algorithm>
#include <memory>

namespace {

// Posted to the label when a paint finds its parent resized without the label being told.
constexpr unsigned FmtLabelPlaceMessage = WM_APP + 0x0F31;

} // namespace

struct TKvxFmtLabel::TMeasuredLine
{
    struct TSegment
    {
        QString Text;
        std::unique_ptr<TFont> Font;
        bool Shadow = false;
        int Width = 0;
        int Ascent = 0;
    };
    std::vector<TSegment> Segments;
    int Width = 0;
    int Ascent = 0;
    int Height = 0;
};

TKvxFmtLabel::TKvxFmtLabel(TComponent *owner)
    : TLabel(owner)
{
    if (!ParentFont())
        Font()->SetHeight(-11);
}

TKvxFmtLabel::~TKvxFmtLabel() = default;

void TKvxFmtLabel::SetAlign(TKvxAlign value)
{
    if (value == FAlign)
        return;
    FAlign = value;
    Place();
    Invalidate();
}

void TKvxFmtLabel::SetShadowColor(TColor value)
{
    if (value == FShadowColor)
        return;
    FShadowColor = value;
    Invalidate();
}

namespace {

// A caption measured in one font: its lines and its size.
struct TMeasuredCaption
{
    QString Caption;
    std::unique_ptr<TFont> Font;
    std::shared_ptr<const std::vector<TKvxFmtLabel::TMeasuredLine>> Lines;
    QSize Size;
};

// The captions measured last, newest at the back: a form's information line shows the same few
// captions again and again (the designer's, each time it opens), and shaping their text is most
// of a label's cost.
std::vector<TMeasuredCaption> &MeasuredCaptions()
{
    static std::vector<TMeasuredCaption> captions;
    return captions;
}

constexpr size_t MeasuredCaptionsKept = 16;

// The extents the base label measured last for its size, as the captions above.
struct TMeasuredExtent
{
    QString Text;
    std::unique_ptr<TFont> Font;
    unsigned Flags;
    QRect From;
    QRect Extent;
};

std::vector<TMeasuredExtent> &MeasuredExtents()
{
    static std::vector<TMeasuredExtent> extents;
    return extents;
}

bool SameFont(const TFont &a, const TFont &b)
{
    return a.Equals(b) && a.PixelsPerInch() == b.PixelsPerInch();
}

std::unique_ptr<TFont> CopyOfFont(TFont *font)
{
    auto copy = std::make_unique<TFont>();
    copy->Assign(font);
    return copy;
}

// Keeps a measure as the newest, the oldest going when the kept ones are full.
template<class TMeasure>
void KeepMeasure(std::vector<TMeasure> &kept, TMeasure measure)
{
    if (kept.size() == MeasuredCaptionsKept)
        kept.erase(kept.begin());
    kept.push_back(std::move(measure));
}

} // namespace

void TKvxFmtLabel::Measure()
{
    FMeasured = true;
    const QString caption = Caption();
    std::vector<TMeasuredCaption> &measuredCaptions = MeasuredCaptions();
    for (const TMeasuredCaption &known : measuredCaptions)
        if (known.Caption == caption && SameFont(*known.Font, *Font())) {
            FLines = known.Lines;
            FCaptionSize = known.Size;
            return;
        }
    auto lines = std::make_shared<std::vector<TMeasuredLine>>();
    int width = 0;
    int height = 0;
    for (const TFmtLine &line : KvxFmtMarkup::Read(caption, Font()->Style())) {
        TMeasuredLine measured;
        for (const TFmtSegment &segment : line) {
            TMeasuredLine::TSegment s;
            s.Text = segment.Text;
            s.Shadow = segment.Shadow;
            s.Font = std::make_unique<TFont>();
            s.Font->Assign(Font());
            s.Font->SetStyle(segment.Font.Style);
            if (segment.Font.Size)
                s.Font->SetSize(*segment.Font.Size);
            if (segment.Font.Color)
                s.Font->SetColor(*segment.Font.Color);
            // One set of metrics per segment gives its width, ascent and height, as a canvas
            // with the segment's font would.
            const QFontMetrics metrics(s.Font->ToQFont());
            s.Width = metrics.horizontalAdvance(s.Text);
            s.Ascent = metrics.ascent();
            measured.Width += s.Width;
            measured.Ascent = std::max(measured.Ascent, s.Ascent);
            measured.Height = std::max(measured.Height, metrics.height());
            measured.Segments.push_back(std::move(s));
        }
        width = std::max(width, measured.Width);
        height += measured.Height;
        lines->push_back(std::move(measured));
    }
    FLines = std::move(lines);
    FCaptionSize = QSize(width, height);
    KeepMeasure(measuredCaptions, {caption, CopyOfFont(Font()), FLines, FCaptionSize});
}

QRect TKvxFmtLabel::TextExtent(const QString &text, QRect rect, unsigned flags)
{
    std::vector<TMeasuredExtent> &extents = MeasuredExtents();
    for (const TMeasuredExtent &known : extents)
        if (known.Flags == flags && known.From == rect && known.Text == text &&
            SameFont(*known.Font, *Font()))
            return known.Extent;
    const QRect extent = TLabel::TextExtent(text, rect, flags);
    KeepMeasure(extents, {text, CopyOfFont(Font()), flags, rect, extent});
    return extent;
}

void TKvxFmtLabel::ForgetMeasuredCaptions()
{
    MeasuredCaptions().clear();
    MeasuredExtents().clear();
}

void TKvxFmtLabel::EnsureMeasured()
{
    if (!FMeasured)
        Measure();
}

void TKvxFmtLabel::Relayout()
{
    if (ComponentState() & csLoading)
        return;
    Invalidate();
    if (Caption().isEmpty())
        return;
    EnsureMeasured();
    if (Width() < FCaptionSize.width() || Height() < FCaptionSize.height()) {
        const bool acces = FAcces;
        FAcces = false;
        TLabel::SetBounds(Left(), Top(), std::max(Width(), FCaptionSize.width()),
                          std::max(Height(), FCaptionSize.height()));
        FAcces = acces;
    }
    Place();
}

bool TKvxFmtLabel::PlacedForParentSize() const
{
    return !Parent() || FAlign == alMNone || Parent()->ClientRect().size() == FPlacedIn;
}

void TKvxFmtLabel::Place()
{
    TWinControl *parent = Parent();
    if (!parent || (ComponentState() & csLoading) || Caption().isEmpty())
        return;
    const QRect client = parent->ClientRect();
    FPlacedIn = client.size();
    int left = Left();
    int top = Top();
    switch (FAlign) {
    case alMTop:
        top = 1;
        break;
    case alMBottom:
        top = client.height() - Height() - 1;
        break;
    case alMLeft:
        left = 1;
        break;
    case alMRight:
        left = client.width() - Width() - 2;
        break;
    case alMCenter:
        // Across the parent's full width, down its client height.
        left = (parent->Width() - Width()) / 2;
        top = (client.height() - Height()) / 2;
        break;
    case alMNone:
        return;
    }
    const bool acces = FAcces;
    FAcces = false;
    TLabel::SetBounds(left, top, Width(), Height());
    FAcces = acces;
}

// The parent passes every resize on to its unaligned children through here.
void TKvxFmtLabel::SetBounds(int left, int top, int width, int height)
{
    TLabel::SetBounds(left, top, width, height);
    if (FAcces && !PlacedForParentSize())
        Place();
}

void TKvxFmtLabel::SetParent(TWinControl *parent)
{
    TLabel::SetParent(parent);
    Place();
}

void TKvxFmtLabel::Loaded()
{
    KvxActiveLabel::ApplyLoadedFontRule(Font());
    TLabel::Loaded();
    Relayout();
}

// A new caption or font is measured again, once, by the first of the sizing, the layout and the
// paint that needs it.
void TKvxFmtLabel::TextChanged()
{
    FMeasured = false;
    TLabel::TextChanged();
    Relayout();
}

void TKvxFmtLabel::FontChanged()
{
    FMeasured = false;
    TLabel::FontChanged();
    Relayout();
}

void TKvxFmtLabel::WndProc(TMessage &message)
{
    if (message.Msg == FmtLabelPlaceMessage) {
        Place();
        return;
    }
    TLabel::WndProc(message);
}

void TKvxFmtLabel::Paint()
{
    if (!FAcces)
        return;
    TCanvas &canvas = *Canvas();
    if (!Transparent()) {
        FAcces = false;
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(Color());
        canvas.FillRect(ClientRect());
        FAcces = true;
    }
    if (Caption().isEmpty())
        return;
    // A parent resized in a way its children do not hear of: place the label after this paint.
    if (!PlacedForParentSize())
        PostMessage(this, FmtLabelPlaceMessage);
    EnsureMeasured();
    DrawLines(canvas);
}

void TKvxFmtLabel::DrawLines(TCanvas &canvas)
{
    canvas.Brush()->SetStyle(bsClear);
    int y = 0;
    if (!FLines)
        return;
    for (const TMeasuredLine &line : *FLines) {
        int x = 0;
        if (Alignment() == taRightJustify)
            x = Width() - line.Width;
        else if (Alignment() == taCenter)
            x = (Width() - line.Width) / 2;
        for (const TMeasuredLine::TSegment &segment : line.Segments) {
            const int top = y + line.Ascent - segment.Ascent;
            canvas.Font()->Assign(segment.Font.get());
            if (segment.Shadow) {
                canvas.Font()->SetColor(FShadowColor);
                canvas.TextOut(x + 1, top + 1, segment.Text);
                canvas.Font()->SetColor(segment.Font->Color());
            }
            canvas.TextOut(x, top, segment.Text);
            x += segment.Width;
        }
        // Lines stand one ascent apart.
        y += line.Ascent;
    }
}
