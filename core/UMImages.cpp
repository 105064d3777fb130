/*
 * Turns the program's picture indices into standard icons of the current Qt style. MainImage looks
 * in its cache first and calls LoadMainImage only for an index not asked for since the style last
 * changed.
 */
#include "core/UMImages.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QStyle>

namespace {

// The numbers between the named indices have no picture and end in the default branch with a null
// icon.
QIcon LoadMainImage(QStyle *AStyle, int AIndex)
{
    const auto standard = [AStyle](QStyle::StandardPixmap APixmap) { return AStyle->standardIcon(APixmap); };
    switch (AIndex) {
    case imgFolder:
        return standard(QStyle::SP_DirIcon);
    case imgDBNotActive:
        return standard(QStyle::SP_BrowserStop);
    case imgUserLoggedIn:
        return standard(QStyle::SP_DialogApplyButton);
    case imgPrinting:
        return standard(QStyle::SP_ArrowRight);
    case imgPreview:
        return standard(QStyle::SP_FileDialogContentsView);
    case imgSendMail:
        return standard(QStyle::SP_CommandLink);
    case imgEvent6:
        return standard(QStyle::SP_FileIcon);
    case imgEvent7:
        return standard(QStyle::SP_FileDialogInfoView);
    case imgInternet:
        return standard(QStyle::SP_DriveNetIcon);
    case imgBackup:
        return standard(QStyle::SP_DialogSaveButton);
    case imgEvent5:
        return standard(QStyle::SP_DriveHDIcon);
    case imgError:
        return standard(QStyle::SP_MessageBoxCritical);
    case imgLoggingIn:
        return standard(QStyle::SP_BrowserReload);
    case imgLogout:
        return standard(QStyle::SP_DialogCloseButton);
    case imgFalse:
        return standard(QStyle::SP_DialogNoButton);
    case imgErrorIndicator:
        return standard(QStyle::SP_MessageBoxWarning);
    case imgConnectedUsers:
        return standard(QStyle::SP_FileDialogDetailedView);
    case imgTrue:
        return standard(QStyle::SP_DialogYesButton);
    case imgNationalBody:
        return standard(QStyle::SP_ComputerIcon);
    default:
        return {};
    }
}

} // namespace

QIcon MainImage(int AIndex)
{
    // A QPointer becomes null when its style is deleted, so a new style that happens to get the
    // same address is not taken for the old one.
    static QPointer<QStyle> loadedFor;
    static QHash<int, QIcon> loaded;
    QStyle *style = QApplication::style();
    // The cached icons come from the former style and would keep its look after a change of style.
    if (loadedFor != style) {
        loaded.clear();
        loadedFor = style;
    }
    // A null icon is cached like any other, so an index without a picture is also looked up only
    // once per style.
    auto found = loaded.constFind(AIndex);
    if (found == loaded.constEnd())
        found = loaded.insert(AIndex, LoadMainImage(style, AIndex));
    return *found;
}
