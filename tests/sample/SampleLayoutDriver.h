#pragma once
// Driving the sample through the places it tells (KX_SAMPLE_LAYOUT): the named controls of its
// shown forms and the rows of its property grids, read from the layout file the program keeps,
// and a test fixture that starts the program with that file and finds what to click there.

#include "sample/SampleDriver.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace SampleDriver {

// One named control of a shown form, as the layout file lists it.
struct TPlacedControl
{
    QString FormClass;
    QString FormName;
    QString Class;
    QString Name;
    QString Parent;
    QRect Rect;
    QString Caption;
};

// One row in sight of a property grid: where its value cell stands and what it shows.
struct TPropertyRow
{
    QString FormClass;
    QString Grid;
    QString Caption;
    QRect Rect;
    QString Value;
};

inline QString Unescaped(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        out += next == u'n'   ? QChar(u'\n')
               : next == u'r' ? QChar(u'\r')
               : next == u't' ? QChar(u'\t')
                              : next;
    }
    return out;
}

// The controls and property rows of the layout file, forms included (each with its own name
// as Name and no parent); empty while the file is missing.
inline void ReadLayout(const QString &fileName, std::vector<TPlacedControl> &controls,
                       std::vector<TPropertyRow> *rows = nullptr)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString formClass;
    QString formName;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QStringList f = line.split(u'\t');
        const auto rect = [&](int at) {
            return QRect(f[at].toInt(), f[at + 1].toInt(), f[at + 2].toInt(), f[at + 3].toInt());
        };
        if (f.size() == 8 && f[0] == QStringLiteral("F")) {
            formClass = f[1];
            formName = f[2];
            controls.push_back({formClass, formName, f[1], f[2], {}, rect(3), Unescaped(f[7])});
        } else if (f.size() == 9 && f[0] == QStringLiteral("C")) {
            controls.push_back({formClass, formName, f[1], f[2], f[3], rect(4), Unescaped(f[8])});
        } else if (rows && f.size() == 8 && f[0] == QStringLiteral("P")) {
            rows->push_back({formClass, f[1], Unescaped(f[2]), rect(3), Unescaped(f[7])});
        }
    }
}

inline std::vector<TPlacedControl> ReadLayout(const QString &fileName)
{
    std::vector<TPlacedControl> controls;
    ReadLayout(fileName, controls);
    return controls;
}

// The dark pixels of a rectangle of the screen: text drawn there.
inline int DarkPixels(const QImage &screen, const QRect &rect)
{
    int dark = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            dark += screen.valid(x, y) && qGray(screen.pixel(x, y)) < 100 ? 1 : 0;
    return dark;
}

// Runs the sample with its layout file and answers the places it lists.
class SampleLayoutTest : public testing::Test
{
protected:
    void SetUp() override
    {
        KX_REQUIRE_PG();
        PgFixture::FreshDatabase();
        ASSERT_TRUE(X11::Available());
        ASSERT_TRUE(Program.Folder.isValid());
        Program.LayoutFile = Program.Folder.filePath(QStringLiteral("layout.txt"));
        // The macro windows show at once instead of fading in ("AlphaBlend.dat" beside the
        // program), so that a click finds them ready on a busy machine.
        QFile marker(Program.Folder.filePath(QStringLiteral("AlphaBlend.dat")));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.close();
        Main = StartMainWindow(Program);
        ASSERT_NE(Main, 0u) << "the main window did not show";
        MainRect = Geometry(Main);
    }

    void TearDown() override
    {
        SavePicture(QStringLiteral("sample-layout-%1.png")
                        .arg(QString::fromLatin1(
                            testing::UnitTest::GetInstance()->current_test_info()->name())));
        EXPECT_TRUE(!Main || Program.Running()) << "the program ended on the way";
    }

public:
    // The control of a shown form of class formClass (any, when empty) that matches, waiting for
    // it to show.
    template<class Match>
    std::optional<TPlacedControl> WaitForControl(const QString &formClass, Match match,
                                                 int timeoutMs = WindowWaitMs) const
    {
        std::optional<TPlacedControl> found;
        WaitFor(
            [&] {
                for (const TPlacedControl &c : ReadLayout(Program.LayoutFile))
                    if ((formClass.isEmpty() || c.FormClass == formClass) && match(c)) {
                        found = c;
                        return true;
                    }
                return false;
            },
            timeoutMs);
        return found;
    }
    std::optional<TPlacedControl> WaitForNamed(const QString &formClass, const QString &name,
                                               int timeoutMs = WindowWaitMs) const
    {
        return WaitForControl(
            formClass, [&](const TPlacedControl &c) { return c.Name == name; }, timeoutMs);
    }
    // The row of a property grid of a form of the class that matches, waiting for it to show.
    template<class Match>
    std::optional<TPropertyRow> WaitForRow(const QString &formClass, Match match,
                                           int timeoutMs = WindowWaitMs) const
    {
        std::optional<TPropertyRow> found;
        WaitFor(
            [&] {
                std::vector<TPlacedControl> controls;
                std::vector<TPropertyRow> rows;
                ReadLayout(Program.LayoutFile, controls, &rows);
                for (const TPropertyRow &row : rows)
                    if (row.FormClass == formClass && match(row)) {
                        found = row;
                        return true;
                    }
                return false;
            },
            timeoutMs);
        return found;
    }
    // Waits until no form of the class shows.
    bool WaitUntilNoForm(const QString &formClass) const
    {
        return WaitFor(
            [&] {
                for (const TPlacedControl &c : ReadLayout(Program.LayoutFile))
                    if (c.FormClass == formClass)
                        return false;
                return true;
            },
            WindowWaitMs);
    }

    // Presses the first of the buttons named that shows on a form of the class (any, when
    // empty) and waits until the screen has answered; false, with the failure told, when it did
    // not.
    bool Press(const QString &formClass, const QStringList &names) const
    {
        const std::optional<TPlacedControl> button = WaitForControl(
            formClass, [&](const TPlacedControl &c) { return names.contains(c.Name); });
        if (!button) {
            ADD_FAILURE() << "no " << names.join(u'/').toStdString() << " on "
                          << formClass.toStdString();
            return false;
        }
        // The form that shows the button has finished drawing (and moving) before it is
        // pressed where it stands then.
        WaitForStill();
        const QRect place =
            WaitForControl(formClass,
                           [&](const TPlacedControl &c) { return c.Name == button->Name; })
                .value_or(*button)
                .Rect;
        if (ClickAndWait(place.center()))
            return true;
        ADD_FAILURE() << names.first().toStdString() << " on " << formClass.toStdString()
                      << " changed nothing on the screen";
        return false;
    }

    // Drags with the left button held, in small steps as a hand moves.
    static void Drag(const QPoint &from, const QPoint &to)
    {
        Xdo({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
        Xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
        constexpr int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            const QPoint at = from + (to - from) * i / steps;
            Xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        }
        Xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
        WaitForStill();
    }

    // Date > Clienti, unless its search form is open: the customers' search form.
    bool OpenCustomers() const
    {
        const auto isAdd = [](const TPlacedControl &c) {
            return c.Name == QStringLiteral("BAdaug") || c.Name == QStringLiteral("BAdaug1");
        };
        if (WaitForControl(QString(), isAdd, 0))
            return true;
        if (!ClickAndWait(MainRect.topLeft() + QPoint(MenuDateX, MenuBarY))) {
            ADD_FAILURE() << "the menu did not open";
            return false;
        }
        constexpr int clientiItemDy = 16;
        Click(MainRect.topLeft() + QPoint(MenuDateX + 10, MenuBarY + clientiItemDy));
        if (!WaitForControl(QString(), isAdd)) {
            ADD_FAILURE() << "the customers' search form did not show";
            return false;
        }
        WaitForStill();
        return true;
    }

    // The customers' search form's Add: the new customer's form's field panel.
    std::optional<TPlacedControl> NewCustomer() const
    {
        if (!OpenCustomers() ||
            !Press(QString(), {QStringLiteral("BAdaug"), QStringLiteral("BAdaug1")}))
            return std::nullopt;
        const std::optional<TPlacedControl> fields =
            WaitForNamed(QStringLiteral("TFrmClient"), QStringLiteral("PFields"));
        if (!fields)
            ADD_FAILURE() << "the customer form did not show";
        WaitForStill();
        return fields;
    }

    TSampleProgram Program;
    WId Main = 0;
    QRect MainRect;
};

} // namespace SampleDriver
