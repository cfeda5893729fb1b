#pragma once
// The framework's global control types: the module kinds that select a theme, and the glyph,
// face and animated-list kinds by which controls ask the image source for pictures. All are
// published enumerations, read and written by name.

#include <QObject>

namespace KvxCtrl32Types {
Q_NAMESPACE

// The kind of application module a main window serves; it selects the window's theme.
enum TKvxModuleKind { mDate, mListe, mDocument, mService, mRetail, mRestaurant };
Q_ENUM_NS(TKvxModuleKind)

enum TKvxGlifeKind {
    glPermis,
    glInterzis,
    glSurub,
    glLinii,
    glCheck,
    glRadio,
    glAnulat,
    glGrupX,
    glGrup0,
    glCrescator,
    glDescrescator,
    glToolVert,
    glToolOriz,
    glImgEsc,
    glSCLogo,
    glPag,
    glNorvik,
    glBuget,
    glExpert,
    glRubic,
    glMainExit,
    glGridSortDown,
    glGridSortUp,
    glGridSortUpDown,
    glOperat,
    glHand,
    glBlocat,
    glSelector
};
Q_ENUM_NS(TKvxGlifeKind)

enum TKvxFacesKindType {
    faceHatch,
    faceButton,
    faceSpeed,
    faceLookup,
    faceIcon,
    faceMijloc,
    faceHartie,
    faceStopMark,
    faceListe,
    faceMain,
    faceTabCtrl,
    faceMenuTabCtrl,
    faceMenuTabCtrlL,
    faceSiglaKorvex,
    faceSiglaKorvex2,
    faceSiglaKorvexL,
    faceSiglaKorvex2L,
    faceLookupLight,
    faceMainTitleBarSliceE,
    faceMainTitleBarSliceEL,
    faceMainTitleBarSliceD,
    faceTitleBarSliceE,
    faceTitleBarSliceD,
    faceService,
    faceNewTask,
    faceNoFilter,
    faceCompuse,
    faceSerii,
    faceInfo,
    faceNewMess,
    faceAdaugare
};
Q_ENUM_NS(TKvxFacesKindType)

enum TKvxAnimatedKindType { animLeftHand, animBuline };
Q_ENUM_NS(TKvxAnimatedKindType)

} // namespace KvxCtrl32Types

using KvxCtrl32Types::TKvxAnimatedKindType;
using KvxCtrl32Types::TKvxFacesKindType;
using KvxCtrl32Types::TKvxGlifeKind;
using KvxCtrl32Types::TKvxModuleKind;
using enum KvxCtrl32Types::TKvxModuleKind;
using enum KvxCtrl32Types::TKvxGlifeKind;
using enum KvxCtrl32Types::TKvxFacesKindType;
using enum KvxCtrl32Types::TKvxAnimatedKindType;
