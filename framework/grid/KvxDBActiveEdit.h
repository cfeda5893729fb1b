#pragma once
// The data-aware edit and memo of the active family. Beside the shared set (KvxDBActiveShared)
// the edit works out sums typed into number fields, completes typed dates with DefaultMonth and
// DefaultYear, capitalises the first letter, and writes its text into the field through one
// chain (HandleEditUpdateData) whose failures it reports itself: a refused text stays typed in
// the edit, which takes the focus back, and a save under way stops; the memo can send its lines
// to the notice folder.

#include "framework/grid/KvxDBActiveShared.h"
#include "platform/dbcontrols/DBCtrls.h"
#include "platform/rtl/FormatSettings.h"

#include <functional>
#include <optional>

// A hook of the write of an edit's text into its field; the handler may change text.
using TKvxDBUpdateDataEvent = std::function<void(QObject *sender, QString &text)>;

// The folder of the memo's notice files; empty (no notices) unless the program sets it.
inline QString NoticeFolder;

class TKvxDBActiveEdit : public TDBEdit, public TKvxDBActiveShared
{
    Q_OBJECT
    Q_PROPERTY(TKvxActiveLabel *AssocLabel READ AssocLabel WRITE SetAssocLabel)
    Q_PROPERTY(TColor LabelColor READ LabelColor WRITE SetLabelColor)
    Q_PROPERTY(bool IsBold READ IsBold WRITE SetIsBold)
    Q_PROPERTY(bool Selectat READ Selectat WRITE SetSelectat)
    Q_PROPERTY(bool Invisible READ Invisible WRITE SetInvisible)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool DefaultMonthYear MEMBER DefaultMonthYear)
    Q_PROPERTY(bool MonthYearReadOnly MEMBER MonthYearReadOnly)
    Q_PROPERTY(FormsTypes::TFormBorderStyle BorderStyle MEMBER BorderStyle)
    Q_PROPERTY(ExtCtrlsPanelsTypes::TBevelCut BevelInner MEMBER BevelInner)
    Q_PROPERTY(ExtCtrlsPanelsTypes::TBevelCut BevelOuter MEMBER BevelOuter)
    Q_PROPERTY(KvxActiveInputsTypes::TBevelKind BevelKind MEMBER BevelKind)
public:
    explicit TKvxDBActiveEdit(TComponent *owner);
    ~TKvxDBActiveEdit() override;

    bool DefaultMonthYear = false;
    // In a date only the day (the first two characters) may be typed.
    bool MonthYearReadOnly = false;
    // The frame settings are stored for the designer and the form descriptions; the editor
    // keeps the platform's frame.
    TFormBorderStyle BorderStyle = bsNone;
    TBevelCut BevelInner = bvNone;
    TBevelCut BevelOuter = bvRaised;
    TBevelKind BevelKind = bkFlat;
    bool SkipCapitalFirst = false;
    // The edit is the on-screen keyboard's own editor: no touch editing.
    bool isAlphaEditor = false;

    TKvxDBUpdateDataEvent OnBeforeUpdateData;
    TKvxDBUpdateDataEvent OnAfterUpdateData;
    TKvxDBUpdateDataEvent OnErrorUpdateData;

    // Edits the field through the on-screen keyboard (touch mode, an editing dataset).
    void DoTouchScreen();
    // The recorder's line for the edit's value; with enter a second line for the Enter key.
    void AddWiz(bool enter);
    // Whether the text may change now: never while designing, else the record goes into edit
    // state (EditFromDataLink).
    bool TextCanChange();

    bool EditCanModify() override;
    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void Click() override;
    void DblClick() override;
    void Loaded() override;
    void DoEnter() override;
    void DoExit() override;

protected:
    void Dispatch(TMessage &message) override;
    bool ShowsFieldName() const override { return ActiveShowsFieldName(); }

private:
    // The field link's write: prepares the text, lets the toolkit store it, and reports a
    // failure; leaving the edit goes on, any other write (a save) stops silently.
    void HandleEditUpdateData(TFieldDataLink *link);
    // The text the field is to take: completed dates, worked-out sums, OnBeforeUpdateData and
    // the field's own checks; the edit shows it when it differs.
    void PrepareEditText();
    void ReportEditError(const std::exception &error);
    // Evaluates the edit's text as a sum; false when it is no valid sum.
    bool EvaluateText(long double &value) const;
    // Fills a blank month and year of a typed date in; the caret stays.
    void CompleteTypedDate();
    // Clears a date field on Delete or Backspace.
    void ClearDateField(TField *field);

    // Puts a refused text back after leaving the edit showed the field's value, and the focus
    // back into the edit once the focus change is over.
    void KeepRefusedText();

    TFieldDataLink::TNotifyEvent FPreviousUpdateData;
    bool FExiting = false;
    std::optional<QString> FRefusedText;
};

class TKvxDBActiveMemo : public TDBMemo, public TKvxDBActiveShared
{
    Q_OBJECT
    Q_PROPERTY(TKvxActiveLabel *AssocLabel READ AssocLabel WRITE SetAssocLabel)
    Q_PROPERTY(TColor LabelColor READ LabelColor WRITE SetLabelColor)
    Q_PROPERTY(bool IsBold READ IsBold WRITE SetIsBold)
    Q_PROPERTY(bool Selectat READ Selectat WRITE SetSelectat)
    Q_PROPERTY(bool Invisible READ Invisible WRITE SetInvisible)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(FormsTypes::TFormBorderStyle BorderStyle MEMBER BorderStyle)
    Q_PROPERTY(ExtCtrlsPanelsTypes::TBevelCut BevelInner MEMBER BevelInner)
    Q_PROPERTY(ExtCtrlsPanelsTypes::TBevelCut BevelOuter MEMBER BevelOuter)
    Q_PROPERTY(KvxActiveInputsTypes::TBevelKind BevelKind MEMBER BevelKind)
public:
    explicit TKvxDBActiveMemo(TComponent *owner);
    ~TKvxDBActiveMemo() override;

    TFormBorderStyle BorderStyle = bsNone;
    TBevelCut BevelInner = bvNone;
    TBevelCut BevelOuter = bvRaised;
    TBevelKind BevelKind = bkFlat;

    // The recorder's line for the memo's text.
    void AddWiz();
    // Saves the lines as NoticeFolder + "Notice" + stamp + ".txt", replacing the file at once.
    void SaveNotice();

    void Click() override;
    void DblClick() override;
    void Loaded() override;
    void DoEnter() override;
    void DoExit() override;

protected:
    void Dispatch(TMessage &message) override;
    bool ShowsFieldName() const override { return ActiveShowsFieldName(); }
};

// The notice file's stamp: the date and time in the locale's format without "/" and ".", with
// "_" for ":" and blanks.
QString KvxNoticeStamp(TDateTime moment);
