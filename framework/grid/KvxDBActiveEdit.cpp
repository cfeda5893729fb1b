#include "framework/grid/KvxDBActiveEdit.h"

#include "framework/base/DesignerGlobals.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBFilterMath.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxHolder.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/grid/KvxDBAlphaKeys.h"
#include "framework/grid/KvxDBGridRoutines.h"
#include "platform/rtl/DateTimeText.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/StdCtrls.h"

namespace {

constexpr int EditHeight = 17;
constexpr QChar EnterKey = QChar(13);
constexpr QChar BackspaceKey = QChar(8);

bool IsDateField(const TField *field)
{
    if (!field)
        return false;
    const TFieldType type = field->DataType();
    return type == ftDate || type == ftDateTime || type == ftTimeStamp;
}

bool IsCalcField(const TField *field)
{
    if (!field)
        return false;
    const TFieldType type = field->DataType();
    return type == ftFloat || type == ftBCD || type == ftFMTBcd;
}

bool HasOperator(const QString &text)
{
    return text.contains(QLatin1Char('+')) || text.contains(QLatin1Char('-')) ||
           text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('/'));
}

// Two blanks, the separator, two blanks, the separator, four blanks: the separator is the
// third character of the field's edit mask ("/" standing for the date separator), so a field
// without one never shows the pattern.
bool IsBlankDateText(const TField *field, const QString &text)
{
    const QString mask = field->EditMask();
    if (mask.size() < 3)
        return false;
    const QString sep(mask.at(2) == QLatin1Char('/') ? FormatSettings.DateSeparator : mask.at(2));
    return text == QStringLiteral("  ") + sep + QStringLiteral("  ") + sep + QStringLiteral("    ");
}

// Turns TouchMode on for a scope and off again, also when the scope raises.
class TTouchModeOn
{
public:
    TTouchModeOn() { TouchMode = true; }
    ~TTouchModeOn() { TouchMode = false; }
    TTouchModeOn(const TTouchModeOn &) = delete;
    TTouchModeOn &operator=(const TTouchModeOn &) = delete;
};

// What the user reads beside control: the caption of the label that names it as its focus
// control, without the accelerator's "&"; empty when no label does.
QString LabelCaptionOf(const TWinControl *control)
{
    const TComponent *const owner = control->Owner();
    for (int i = 0; owner && i < owner->ComponentCount(); ++i)
        if (const auto *label = qobject_cast<const TCustomLabel *>(owner->Components(i));
            label && label->FocusControl() == control)
            return QString(label->Caption()).remove(u'&');
    return {};
}

// The keyboard for the field of a data-aware control: it wears the touch colour while the
// keyboard runs.
int OpenDBKeyboard(TWinControl *control, TDataSource *source, const QString &field, bool password,
                   bool cereOra, QString &text)
{
    const TColor color = control->Color();
    control->SetColor(TouchEditColor);
    int result = mrCancel;
    try {
        // The pad is captioned with the field's label where there is one, not the field's
        // name.
        result = TFrmDBAlphaKeys::ExecuteDB(password, -1, control, nullptr, source, field, text,
                                            nullptr, cereOra, LabelCaptionOf(control), nullptr);
    } catch (...) {
        control->SetColor(color);
        throw;
    }
    control->SetColor(color);
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TKvxDBActiveEdit

TKvxDBActiveEdit::TKvxDBActiveEdit(TComponent *owner)
    : TDBEdit(owner)
    , TKvxDBActiveShared(this, QStringLiteral("KXQ_DBEdit"))
{
    ActiveCreate();
    SetHeight(EditHeight);
    FPreviousUpdateData = DataLink()->OnUpdateData;
    DataLink()->OnUpdateData = [this](TFieldDataLink *link) { HandleEditUpdateData(link); };
}

TKvxDBActiveEdit::~TKvxDBActiveEdit()
{
    DataLink()->OnUpdateData = nullptr;
}

bool TKvxDBActiveEdit::TextCanChange()
{
    if (DesignerActive)
        return false;
    return KvxDBTables::EditFromDataLink(DataLink());
}

bool TKvxDBActiveEdit::EditCanModify()
{
    return TextCanChange();
}

void TKvxDBActiveEdit::HandleEditUpdateData(TFieldDataLink *link)
{
    if (KvxDBTables::g_DiscardingTypedText) {
        // Thrown away unchecked: only its being there counts.
        if (link && link->Modified())
            KvxDBTables::g_DiscardedTypedText.emplace_back(this, link);
        return;
    }
    const TField *field = Field();
    try {
        // A password never reaches the trace.
        const QString traced = PasswordChar().isNull() ? Text() : QStringLiteral("***");
        TraceMessage(QStringLiteral("--") + DataField() + QLatin1Char(':'), traced);
        PrepareEditText();
        if (FPreviousUpdateData)
            FPreviousUpdateData(link);
        if (OnAfterUpdateData) {
            QString text = Text();
            OnAfterUpdateData(this, text);
        }
    } catch (const std::exception &error) {
        if (IsDateField(field) && IsBlankDateText(field, Text()))
            return;
        const QString typed = Text();
        ReportEditError(error);
        // The typed text stays for the user to correct: a save that asked for it must not go
        // on with the field's old value.
        if (!FExiting)
            Abort();
        FRefusedText = typed;
    }
}

bool TKvxDBActiveEdit::EvaluateText(long double &value) const
{
    bool error = false;
    bool mulDiv = false;
    value = KvxDBFilterMath::EvaluateExpression(Text(), error, mulDiv);
    if (mulDiv)
        value = KvxDBFilterMath::RoundTo(CalcDecimals, value);
    return !error;
}

void TKvxDBActiveEdit::PrepareEditText()
{
    const TField *field = Field();
    if (!field)
        return;
    QString text = Text();
    if (IsDateField(field)) {
        if (DefaultMonthYear)
            CompleteDateText(text, DefaultYear, DefaultMonth);
        if (Text().startsWith(QLatin1String("  ")))
            text.clear();
    }
    if (field->DataType() == ftFMTBcd && HasOperator(text)) {
        // A sum that cannot be worked out is refused whole: storing the 0 the evaluator gives
        // for it would replace the amount.
        long double value = 0;
        if (!EvaluateText(value))
            throw Exception(QStringLiteral("Expresie eronata: ") + text);
        text = KvxDBFilterMath::FormatNumber(value);
    }
    if (OnBeforeUpdateData)
        OnBeforeUpdateData(this, text);
    KvxDBGridRoutines::CheckEditText(field, text);
    if (Text() != text)
        SetText(text);
}

void TKvxDBActiveEdit::ReportEditError(const std::exception &error)
{
    if (DesignerActive)
        return;
    const TField *field = Field();
    // A date has its own message; any other refusal is shown with the reason it gave, so
    // that a refused value never vanishes unnoticed.
    const QString text = !IsDateField(field) ? QString::fromUtf8(error.what())
                         : MLCtrl32          ? MLCtrl32->mlDataEsteEronata->Text()
                                             : QStringLiteral("Data este eronata !!");
    KvxMessageBox::ShowMultiLangMessage(text, QString(), mtError, 0, {mbOK}, mbOK, 0);
    if (OnErrorUpdateData) {
        QString shown = Text();
        OnErrorUpdateData(this, shown);
    }
}

void TKvxDBActiveEdit::KeepRefusedText()
{
    if (!FRefusedText)
        return;
    const QString typed = *FRefusedText;
    FRefusedText.reset();
    // Typed, not shown: the record is marked changed again, so the next exit or save tries it.
    SetText(typed);
    // Entering shows the field's value, so the text is put back once the edit has the focus.
    QPointer<TKvxDBActiveEdit> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, typed] {
            if (!self || !self->CanFocus())
                return;
            self->SetFocus();
            if (self->Field() && KvxDBActiveEditing(self->DataSource()))
                self->SetText(typed);
            self->SelectAll();
        },
        Qt::QueuedConnection);
}

void TKvxDBActiveEdit::DoTouchScreen()
{
    if (!TouchMode || ReadOnly() || !Enabled() || isAlphaEditor ||
        !KvxDBActiveEditing(DataSource()))
        return;
    QString text = Text();
    // A text longer than a date asks for the time as well.
    if (OpenDBKeyboard(this, DataSource(), DataField(), !PasswordChar().isNull(), text.size() > 10,
                       text) != mrOk)
        return;
    try {
        if (TField *field = Field())
            field->SetAsString(text);
    } catch (const std::exception &) {
        // The keyboard's text is dropped when the field refuses it.
        FailureHook();
    }
}

void TKvxDBActiveEdit::AddWiz(bool enter)
{
    QString mask = EditMask();
    mask.replace(QLatin1Char('/'), QLatin1Char('.'));
    QString value = Text();
    // A date keeps its digits only, as the date edits take it back.
    if (mask.startsWith(QLatin1String("99.99.9999"))) {
        value.remove(QLatin1Char('.'));
        value.remove(QLatin1Char(':'));
    }
    const QString caption = RecorderCaptionText();
    KvxRecordInputLine(this, value, caption);
    if (enter)
        KvxRecordInputLine(this, QStringLiteral("[Enter]"), caption);
}

void TKvxDBActiveEdit::ClearDateField(TField *field)
{
    // Without its mask the emptied text is no half-typed date that the mask would refuse.
    const QString mask = field->EditMask();
    field->SetEditMask(QString());
    try {
        field->Clear();
    } catch (const std::exception &) {
        FailureHook();
    }
    field->SetEditMask(mask);
}

void TKvxDBActiveEdit::KeyDown(WORD &key, TShiftState shift)
{
    const WORD pressed = key;
    TField *field = Field();
    const bool deleting = key == VK_DELETE || key == VK_BACK;
    if (IsDateField(field) && deleting) {
        if (MonthYearReadOnly && SelStart() >= 2) {
            key = 0;
            return;
        }
        // Only an edit that may change clears the date: a read-only one keeps it.
        if (!ReadOnly() && TextCanChange())
            ClearDateField(field);
        else {
            key = 0;
            return;
        }
    }
    const bool cutOrPaste = (shift & ssCtrl && (key == 'X' || key == 'V')) ||
                            (shift & ssShift && (key == VK_DELETE || key == VK_INSERT));
    if (cutOrPaste && !TextCanChange()) {
        key = 0;
        return;
    }
    TDBEdit::KeyDown(key, shift);
    if (pressed == VK_DELETE || (pressed == VK_INSERT && shift & ssShift))
        TextCanChange();
}

void TKvxDBActiveEdit::CompleteTypedDate()
{
    const QString text = Text();
    if (text.size() < 10 || text.mid(3, 7) != QLatin1String("  .    "))
        return;
    QString tail;
    if (text.size() > 10) {
        tail = text.mid(10, 6);
        if (tail.trimmed() == QLatin1String(":"))
            tail = QStringLiteral(" 00:00");
    }
    const QString month =
        (DefaultMonth < 10 ? QStringLiteral("0") : QString()) + QString::number(DefaultMonth);
    const int caret = SelStart();
    SetText(text.left(2) + QLatin1Char('.') + month + QLatin1Char('.') +
            QString::number(DefaultYear) + tail);
    SetSelStart(caret);
}

void TKvxDBActiveEdit::KeyPress(QChar &key)
{
    if (DesignerActive || !TextCanChange()) {
        key = QChar();
        return;
    }
    const TField *field = Field();
    const bool date = IsDateField(field);
    if (date && MonthYearReadOnly && SelStart() >= 2 && SelStart() <= 10) {
        key = QChar();
        return;
    }
    if (IsCalcField(field)) {
        if (key == QLatin1Char('.'))
            key = FormatSettings.DecimalSeparator;
        if (key == EnterKey || key == QLatin1Char('=')) {
            long double value = 0;
            if (EvaluateText(value))
                SetText(KvxDBFilterMath::FormatNumber(value));
            key = QChar();
            return;
        }
        // The toolkit refuses these as characters of a number; a sum needs them.
        if (key == QLatin1Char('*') || key == QLatin1Char('/'))
            return;
    }
    // A capital first letter: decided before the character goes in, while the selection still
    // covers the whole text.
    if (!SkipCapitalFirst && SelText() == Text() && key >= QLatin1Char('a') &&
        key <= QLatin1Char('z'))
        key = key.toUpper();
    const QChar typed = key;
    TDBEdit::KeyPress(key);
    // A character the field cannot hold is dropped; the stop mark over the edit tells so, or
    // the typing would seem lost.
    if (key.isNull() && typed.unicode() >= 32 && field && !field->IsValidChar(typed))
        ShowTimedMessage(1, nullptr, ClientOrigin(), Width(), Height(), faceStopMark);
    if (date && DefaultMonthYear && key != BackspaceKey)
        CompleteTypedDate();
}

void TKvxDBActiveEdit::Click()
{
    if (DesignerActive)
        return;
    DoTouchScreen();
    TDBEdit::Click();
}

void TKvxDBActiveEdit::DblClick()
{
    TDBEdit::DblClick();
    if (TouchMode)
        return;
    // A double click opens the keyboard for a date even outside touch mode.
    TTouchModeOn touch;
    if (IsDateField(Field()))
        DoTouchScreen();
}

void TKvxDBActiveEdit::Loaded()
{
    TDBEdit::Loaded();
    ActiveLoaded();
}

void TKvxDBActiveEdit::DoEnter()
{
    TDBEdit::DoEnter();
    LabelEnter();
}

void TKvxDBActiveEdit::DoExit()
{
    if (DesignerActive)
        return;
    TField *field = Field();
    const bool editing = KvxDBActiveEditing(DataSource());
    // An emptied amount is no amount: null rather than the 0 the text would give.
    if (field && field->DataType() == ftFMTBcd && Text().isEmpty() && editing) {
        try {
            field->Clear();
        } catch (const std::exception &error) {
            ReportEditError(error);
        }
    }
    // The focus goes to the form's cancel button ("Renunt", "Iesire"): what was typed is thrown
    // away with the record or kept by the question that follows, unchecked, so that a text the
    // field would refuse cannot keep the user from cancelling.
    const TCustomForm *form = GetParentForm(this);
    const auto *next = form ? qobject_cast<const TButton *>(form->ActiveControl()) : nullptr;
    if (next && next->Cancel() && editing) {
        TCustomEdit::DoExit();
        LabelExit();
        return;
    }
    FExiting = true;
    FRefusedText.reset();
    try {
        TDBEdit::DoExit();
    } catch (...) {
        FExiting = false;
        throw;
    }
    FExiting = false;
    KeepRefusedText();
    if (KvxDBActiveEditing(DataSource()))
        AddWiz(false);
    LabelExit();
}

void TKvxDBActiveEdit::Dispatch(TMessage &message)
{
    ActiveDispatch(message, [this](TMessage &m) { TDBEdit::Dispatch(m); });
}

// ---------------------------------------------------------------------------------------------
// TKvxDBActiveMemo

TKvxDBActiveMemo::TKvxDBActiveMemo(TComponent *owner)
    : TDBMemo(owner)
    , TKvxDBActiveShared(this, QStringLiteral("KXQ_DBMemo"))
{
    ActiveCreate();
}

TKvxDBActiveMemo::~TKvxDBActiveMemo() = default;

void TKvxDBActiveMemo::AddWiz()
{
    KvxRecordInputLine(this, Text(), RecorderCaptionText());
}

QString KvxNoticeStamp(TDateTime moment)
{
    QString stamp = DateTimeToStr(moment);
    stamp.remove(QLatin1Char('/'));
    stamp.remove(QLatin1Char('.'));
    stamp.replace(QLatin1Char(':'), QLatin1Char('_'));
    stamp.replace(QLatin1Char(' '), QLatin1Char('_'));
    return stamp;
}

void TKvxDBActiveMemo::SaveNotice()
{
    Lines()->SaveToFile(NoticeFolder + QStringLiteral("Notice") + KvxNoticeStamp(Now()) +
                        QStringLiteral(".txt"));
}

void TKvxDBActiveMemo::Click()
{
    if (TouchMode && !ReadOnly() && Enabled() && KvxDBActiveEditing(DataSource())) {
        // The memo keeps its own text: the keyboard edits the field itself.
        QString text = Text();
        OpenDBKeyboard(this, DataSource(), DataField(), false, false, text);
    }
    TDBMemo::Click();
}

void TKvxDBActiveMemo::DblClick()
{
    TDBMemo::DblClick();
    if (NoticeFolder.isEmpty())
        return;
    try {
        const QString question = MLCtrl32 ? MLCtrl32->mlSendToKXQgroupNotice->Text()
                                          : QStringLiteral("Send to KXQGroup Notice?");
        if (KvxMessageBox::ShowMultiLangMessage(question, QString(), mtInformation, 0,
                                                {mbYes, mbNo}, mbYes, 0) == mrYes)
            SaveNotice();
    } catch (const std::exception &) {
        FailureHook();
    }
}

void TKvxDBActiveMemo::Loaded()
{
    TDBMemo::Loaded();
    ActiveLoaded();
}

void TKvxDBActiveMemo::DoEnter()
{
    TDBMemo::DoEnter();
    LabelEnter();
}

void TKvxDBActiveMemo::DoExit()
{
    if (DesignerActive)
        return;
    TDBMemo::DoExit();
    if (KvxDBActiveEditing(DataSource()))
        AddWiz();
    LabelExit();
}

void TKvxDBActiveMemo::Dispatch(TMessage &message)
{
    ActiveDispatch(message, [this](TMessage &m) { TDBMemo::Dispatch(m); });
}
