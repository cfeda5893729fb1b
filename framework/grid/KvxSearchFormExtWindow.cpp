// The browse form as a window: maximise and restore inside its parent, the size query and the
// position-changed message, the placing of the edit form, the outside document service, and
// the start-up slot.
#include "framework/grid/KvxSearchFormExt.h"

#include "framework/base/KvxAppState.h"
#include "framework/base/KvxHooks.h"
#include "framework/base/KvxMainWindowFace.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxPanels.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxTitleBar.h"
#include "framework/grid/KvxDBSearchGrid.h"
#include "framework/grid/KvxSearchForm.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/Screen.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace {

// The position-changed message's flag of a change that does not activate the window.
constexpr unsigned SWP_NOACTIVATE = 0x0010;

} // namespace

namespace KvxSearchFormExt {

QString DocumentServiceUrl()
{
    QString address;
    QString key;
    try {
        TMemIniFile ini(ProgramFileToRead(QStringLiteral("Defaults.Ini")));
        address =
            ini.ReadString(QStringLiteral("RozudIder"), QStringLiteral("Address"), {}).trimmed();
        key =
            ini.ReadString(QStringLiteral("RozudIder"), QStringLiteral("AccessKey"), {}).trimmed();
    } catch (const std::exception &) {
        // No readable file: the service is not configured.
        return {};
    }
    // Only a host name (no scheme, path or query of its own) and a key of 40 hexadecimal
    // characters make an address: anything else in the file is not put into a URL.
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9.-]+(:[0-9]{1,5})?$"));
    static const QRegularExpression hexKey(QStringLiteral("^[0-9A-Fa-f]{40}$"));
    if (!host.match(address).hasMatch() || !hexKey.match(key).hasMatch())
        return {};
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("filters"), QStringLiteral("{}"));
    query.addQueryItem(QStringLiteral("accessKey"), key);
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(address);
    url.setPath(QStringLiteral("/files"));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QString DocumentServiceNotConfigured()
{
    return QStringLiteral("Serviciul RozudIder nu este configurat.");
}

} // namespace KvxSearchFormExt

void TKvxSFormExt::RozudIderClick()
{
    const QString url = KvxSearchFormExt::DocumentServiceUrl();
    if (url.isEmpty()) {
        KvxMessageBox::ShowMultiLangMessage(KvxSearchFormExt::DocumentServiceNotConfigured(),
                                            QString(), mtInformation, 0, {mbOK}, mbOK, 0);
        return;
    }
    KvxHooks::ShowModalBrowser(QStringLiteral("RozudIder"), url);
}

// --- Maximise and restore --------------------------------------------------------------------

QRect TKvxSFormExt::MaximizedArea() const
{
    TWinControl *parent = Parent();
    if (auto *main = KvxMainWindowOf(parent)) {
        // The children rectangle's right and bottom edges lie outside it.
        const QRect r = main->ChildrenRect();
        return QRect(r.left(), r.top(), r.right() - r.left(), r.bottom() - r.top());
    }
    if (parent)
        return QRect(0, 0, parent->ClientWidth(), parent->ClientHeight());
    return QRect(0, 0, Screen->Width(), Screen->Height());
}

void TKvxSFormExt::MaxClick()
{
    SetAlign(alNone);
    const QRect area = MaximizedArea();
    BufMaxWidth = Width();
    BufMaxHeight = Height();
    BufTop = Top();
    BufLeft = Left();
    SetBounds(area.left(), area.top(), area.width(), area.height());
    FMaximized = true;
    BMAx->SetVisible(false);
    BMin->SetVisible(true);
}

void TKvxSFormExt::MinClick()
{
    SetAlign(alNone);
    // A form remembered at the maximised size would not visibly change: it comes back 100
    // pixels smaller instead.
    if (BufMaxWidth == Width())
        BufMaxWidth -= 100;
    if (BufMaxHeight == Height())
        BufMaxHeight -= 100;
    SetBounds(BufLeft, BufTop, BufMaxWidth, BufMaxHeight);
    FMaximized = false;
    BMin->SetVisible(false);
    BMAx->SetVisible(true);
}

void TKvxSFormExt::TitleDblClick()
{
    if (FMaximized)
        MinClick();
    else
        MaxClick();
    Abort();
}

// --- Messages --------------------------------------------------------------------------------

void TKvxSFormExt::Dispatch(TMessage &message)
{
    if (message.Msg == WM_GETMINMAXINFO && Parent() && message.LParam) {
        TKvxDBSearchBaseForm::Dispatch(message);
        auto &info = *reinterpret_cast<TMinMaxInfo *>(message.LParam);
        const QRect area = MaximizedArea();
        info.ptMaxPosition = area.topLeft();
        info.ptMaxSize = QPoint(area.width(), area.height());
        message.Result = 0;
        return;
    }
    TKvxDBSearchBaseForm::Dispatch(message);
    if (message.Msg == WM_WINDOWPOSCHANGED && message.LParam) {
        const auto &pos = *reinterpret_cast<const TWindowPos *>(message.LParam);
        // Brought to the top: a change of neither place nor size, the form activated.
        const bool zOrderOnly = (pos.flags & SWP_NOMOVE) && (pos.flags & SWP_NOSIZE);
        if (zOrderOnly && !(pos.flags & SWP_NOACTIVATE) && !g_AppClosing)
            FocusWhenEnabled(Grid);
    }
}

void TKvxSFormExt::Resize()
{
    TKvxDBSearchBaseForm::Resize();
    if (Visible() && Grid)
        Grid->ExpandToGridWidth();
}

// --- The edit form's place -------------------------------------------------------------------

void TKvxSFormExt::SetEditPos()
{
    TForm *edit = EditForm();
    if (!edit)
        return;
    const int screenWidth = Screen->Width();
    const int screenHeight = Screen->Height();
    if (screenWidth > 1024) {
        const QPoint p = ClientToScreen(QPoint(PLeft ? PLeft->Width() : 0, 0));
        int left = p.x();
        int top = p.y();
        if (left + edit->Width() > screenWidth)
            left = screenWidth - edit->Width();
        if (top + edit->Height() > screenHeight - 35)
            top = screenHeight - edit->Height() - 35;
        edit->SetBounds(left, top, edit->Width(), edit->Height());
        if (TitleBar())
            TitleBar()->SetGrayed(true);
    } else if (screenWidth >= 1000) {
        edit->SetBounds((screenWidth - edit->Width()) / 2,
                        (screenHeight - (edit->Height() + 12)) / 2, edit->Width(), edit->Height());
    } else {
        edit->SetBounds(0, 0, edit->Width(), edit->Height());
    }
}

// --- Start-up --------------------------------------------------------------------------------

void KvxSearchFormExtInit()
{
    RegisterClass(&TKvxSFormExt::staticMetaObject, [](TComponent *owner) -> TComponent * {
        return TForm::Create<TKvxSFormExt>(owner);
    });
}

TForm *NewSearchForm(KvxGridHooks::TSearchFormKind kind, TComponent *owner)
{
    if (kind == KvxGridHooks::TSearchFormKind::Browse)
        return TForm::Create<TKvxSFormExt>(owner);
    return TForm::Create<TKvxSForm>(owner);
}

void TKvxSFormExt::KeyDown(WORD &key, TShiftState shift)
{
    if (!KvxSearchFormShared::ComplexSearchKey(key, shift, BSearch))
        TKvxDBSearchBaseForm::KeyDown(key, shift);
}
