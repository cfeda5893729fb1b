#include "framework/data/KvxErrors.h"

#include "framework/base/KvxUserTalk.h"
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxErrorsText.h"
#include "framework/data/KvxHolder.h"
#include "framework/data/KvxHolderText.h"
#include "platform/db/SqlErrors.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/toolkit/Application.h"

#include <utility>

std::unique_ptr<TKvxGlobalException> KvxErrors::GlobalException;

void TKvxGlobalException::OnException(QObject *sender, const Exception &e)
{
    Q_UNUSED(sender);
    if (dynamic_cast<const EAbort *>(&e))
        return;
    try {
        FExcept = &e;
        FMessage.clear();
        FMessage = FormatServerError();
        FMessage.replace(u'\n', u'\r');
        // A server that went or cannot be reached is told in one sentence of the framework's,
        // whichever statement met it; the server's or driver's own text stays in the console.
        const auto *const layer = dynamic_cast<const ESQLError *>(&e);
        const QString text = layer && layer->Code() == TSQLErrorCode::CommitUnknown
                                 ? KvxErrorsText::CommitUnknownText()
                             : KvxErrors::ServerUnreachable(e)
                                 ? MLCtrl32Text(&TMLCtrl32::mlServerulNuRaspunde)
                                 : TranslateDBError(FMessage);
        const QString caption = MLCtrl32 ? MLCtrl32->mlEroare->Text() : QStringLiteral("Eroare");
        KvxUserTalk::Ask(text, caption, mtError, {mbOK}, mbOK, 0);
    } catch (const std::exception &failure) {
        // The report itself failed (a window that could not be made): the log keeps both.
        qWarning("%s (%s)", qUtf8Printable(e.Message()), failure.what());
    } catch (...) {
        qWarning("%s", qUtf8Printable(e.Message()));
    }
    FExcept = nullptr;
}

QString TKvxGlobalException::FormatServerError()
{
    const QString message = FExcept->Message();
    TraceMessage(HolderClockText(Now()) + QStringLiteral(" Eroare SERVER  "), message);
    const bool savingRecord = std::exchange(KvxDBTables::g_SavingRecord, false);
    return KvxErrorsText::FormatServerError(message, savingRecord).Text;
}

bool KvxErrors::ServerUnreachable(const std::exception &error)
{
    if (const auto *layer = dynamic_cast<const ESQLError *>(&error))
        return layer->Code() == TSQLErrorCode::ConnectionLost ||
               layer->Code() == TSQLErrorCode::NotConnected;
    const auto *const engine = dynamic_cast<const EDBEngineError *>(&error);
    return engine && KvxErrorsText::IsServerUnreachableState(engine->SQLState());
}

QString TKvxGlobalException::TranslateDBError(const QString &msg) const
{
    const auto *const engine = dynamic_cast<const EDBEngineError *>(FExcept);
    return KvxErrorsText::TranslateDBError(msg, KvxDBRoutines::g_IsPostgreSQL,
                                           engine ? engine->SQLState() : QString(),
                                           engine ? engine->ConstraintName() : QString());
}

void KvxErrors::Initialize()
{
    GlobalException = std::make_unique<TKvxGlobalException>();
    Application->OnException = [](QObject *sender, const Exception &e) {
        if (GlobalException)
            GlobalException->OnException(sender, e);
    };
}

void KvxErrors::Finalize()
{
    Application->OnException = nullptr;
    GlobalException.reset();
}
