// The browser engine's side of the web view, built as a module of its own that the toolkit loads
// on first use (platform/toolkit/WebEngineModule.h). It links the engine and Qt only.
#include "platform/toolkit/WebEngineModule.h"

#include <QPointer>
#include <QUrl>
#include <QWebEngineView>
#include <type_traits>

// The engine's own set-up: a context that its views' drawing shares, made once. A program that
// links the engine runs it while the application starts; loaded later, the engine leaves it to
// the program, and its first view would crash without it. The engine's library exports it but
// declares it in no public header (its Qt Quick library declares it the same way). Run late, it
// warns twice on the error output that the engine was loaded after the application started.
namespace QtWebEngineCore {
void initialize();
} // namespace QtWebEngineCore

namespace {

class TEngineView final : public TWebEngineView
{
public:
    TEngineView(QWidget *parent, std::function<void(bool)> loadFinished)
        : View(new QWebEngineView(parent))
    {
        // The view is the connection's context: the connection ends with it.
        QObject::connect(View.data(), &QWebEngineView::loadFinished, View.data(),
                         [loadFinished = std::move(loadFinished)](bool ok) {
                             if (loadFinished)
                                 loadFinished(ok);
                         });
    }
    QWidget *Widget() const override { return View.data(); }
    void Load(const QUrl &url) override
    {
        if (View)
            View->load(url);
    }
    QString Title() const override { return View ? View->title() : QString(); }

private:
    QPointer<QWebEngineView> View;
};

} // namespace

extern "C" Q_DECL_EXPORT TWebEngineView *KxNewWebEngineView(QWidget *parent,
                                                            std::function<void(bool)> loadFinished)
{
    QtWebEngineCore::initialize();
    return new TEngineView(parent, std::move(loadFinished));
}

static_assert(std::is_same_v<decltype(&KxNewWebEngineView), TNewWebEngineView>,
              "the module's entry has the type the web view calls it with");
