#pragma once
// The framework keeps its user-visible texts in text modules: data modules whose components are
// TmlText, one per key (the component's name), each holding its default Romanian text. Code
// reads a text through the module's member for the key; the language swap and the texts editor
// walk a module's components by name, so a text needs no member to be reachable.
//
// A text may be a small table: lines split at CR LF, CR or LF, and on each line cells written
// between apostrophes ('a','b'). Linie and Celula read and write those.

#include "platform/rtl/DataModule.h"

class TmlText : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    explicit TmlText(TComponent *owner);

    QString Text() const { return FText; }
    // Stores the value without one trailing CR LF pair (only one, and only when the value is
    // longer than one character), so a text read back from a line list does not grow a line.
    void SetText(const QString &value);

    // Line `index` (0-based); an index outside the lines raises EListError.
    QString GetLinie(int index) const;
    // Replaces line `index` and stores the lines back with every line, the last one included,
    // ended by CR LF; an index outside the lines raises EListError.
    void SetLinie(int index, const QString &value);
    QString Linie(int index) const { return GetLinie(index); }

    // Cell y of line x: the characters between the (2y+1)-th apostrophe of the line and the
    // next one, empty when the line has fewer cells. A line index outside the lines raises
    // EListError.
    QString GetCelula(int x, int y) const;
    // Replaces the characters of cell y of line x (its apostrophes stay) and writes the line
    // back as SetLinie does. When the line has fewer cells the value goes, as given, in front
    // of the line.
    void SetCelula(int x, int y, const QString &value);
    QString Celula(int x, int y) const { return GetCelula(x, y); }

    // Lines of the text once blanks and control characters are trimmed from both ends.
    int RowCount() const;
    // Cells of the first line: its apostrophes, halved and rounded down.
    int ColCount() const;

private:
    QString FText;
};

// The common part of the text modules: making the texts, finding one by key, walking them.
class TMlTextModule : public TDataModule
{
    Q_OBJECT
public:
    explicit TMlTextModule(TComponent *owner);

    // The text with that key (without regard to case), or null.
    TmlText *FindText(const QString &key) const;
    // The texts in the order they were made.
    QList<TmlText *> Texts() const;

protected:
    TmlText *AddText(const QString &key, const QString &text);
};

// Members and their construction from a module's table of (key, default text) rows.
#define KVX_ML_TEXT_MEMBER(key, text) TmlText *key = nullptr;
#define KVX_ML_TEXT_BUILD(key, text) key = AddText(QStringLiteral(#key), QStringLiteral(text));

// A module is made once into its global and freed by its done function, which empties the global
// before the module goes. Making it again while it exists does nothing.
template<class T>
void CreateTextModule(T *&global)
{
    if (!global)
        global = TDataModule::Create<T>(nullptr);
}

template<class T>
void FreeTextModule(T *&global)
{
    T *module = global;
    global = nullptr;
    delete module;
}

// What every text module defines: its global and BuildComponents over its table (the module
// is named as its global) ...
#define KVX_ML_MODULE_BUILD(Class, Global, Table)                                                  \
    Class *Global = nullptr;                                                                       \
    void Class::BuildComponents()                                                                  \
    {                                                                                              \
        TMlTextModule::BuildComponents();                                                          \
        SetName(QStringLiteral(#Global));                                                          \
        Table(KVX_ML_TEXT_BUILD)                                                                   \
    }

// ... and, for a module that does nothing more when it starts, its init and done functions.
#define KVX_ML_MODULE_DEFINE(Class, Global, Table)                                                 \
    KVX_ML_MODULE_BUILD(Class, Global, Table)                                                      \
    void Global##Init()                                                                            \
    {                                                                                              \
        CreateTextModule(Global);                                                                  \
    }                                                                                              \
    void Global##Done()                                                                            \
    {                                                                                              \
        FreeTextModule(Global);                                                                    \
    }
