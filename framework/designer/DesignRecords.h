#pragma once
// The shape of a form design: the 30 typed fields of a design record, in the order the
// designer and the replay address them by number, and the control kinds 0 to 26 with their
// classes. A designable control carries its kind in Tag.

#include "platform/db/DBTypes.h"

#include <array>

struct TDesignFieldDef
{
    const char *Name;
    TFieldType DataType;
    // Characters of a text field; 0 for the others.
    int Size;
};

// Fields 0 to 6 identify the control; 7 to 29 are the design properties, and bit (j - 5) of
// NULL says that field j carries a value.
inline constexpr std::array<TDesignFieldDef, 30> DesignFieldTable{{
    {"Custom", ftInteger, 0},
    {"Tip", ftInteger, 0},
    {"Tree", ftString, 30},
    {"Name", ftString, 100},
    {"NULL", ftInteger, 0},
    {"ParentName", ftString, 100},
    {"ParentOrig", ftString, 100},
    {"Caption", ftString, 100},
    {"CaptionVisible", ftBoolean, 0},
    {"Centered", ftBoolean, 0},
    {"Kind", ftSmallint, 0},
    {"TipBulina", ftByte, 0},
    {"Color", ftInteger, 0},
    {"ColorSec", ftInteger, 0},
    {"ParentColor", ftBoolean, 0},
    {"Visible", ftBoolean, 0},
    {"Align", ftByte, 0},
    {"Left", ftSmallint, 0},
    {"Top", ftSmallint, 0},
    {"Width", ftSmallint, 0},
    {"Height", ftSmallint, 0},
    {"DataSource", ftString, 30},
    {"DataField", ftString, 30},
    {"LookupSource", ftString, 30},
    {"LookupField", ftString, 30},
    {"LookupDisplay", ftString, 30},
    {"TranslateValue", ftBoolean, 0},
    {"Items", ftString, 100},
    {"Values", ftString, 100},
    {"InvertDSState", ftBoolean, 0},
}};

// The class of each control kind; kind 0 is the edited form itself.
inline constexpr std::array<const char *, 27> DesignKindClasses{
    "TKvxForm",
    "TKvxPaintedPanel",
    "TKvxActiveLabel",
    "TKvxDBLookup",
    "TKvxActiveEdit",
    "TKvxDBActiveEdit",
    "TKvxGlassButton",
    "TKvxTouchButton",
    "TKvxNiceButton",
    "TKvxButton",
    "TKvxDBGlassButton",
    "TKvxDBTouchButton",
    "TKvxDBNiceButton",
    "TKvxDBButton",
    "TKvxRadioGroup",
    "TKvxDBActiveRadioGroup",
    "TKvxActiveCheckBox",
    "TKvxDBActiveCheckBox",
    "TKvxActiveCombo",
    "TKvxDBActiveCombo",
    "TKvxActiveMemo",
    "TKvxDBActiveMemo",
    "TKvxTabCtrl32",
    "TKvxDBDefNavigatorToolbar",
    "TKvxDBGrid",
    "TKvxTabSheet",
    "TKvxNetscapeToolbar",
};
