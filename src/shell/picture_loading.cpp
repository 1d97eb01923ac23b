#include "shell/picture_loading.h"

#include <cstdio>
#include <string>

#include "shell/app.h"
#include "shell/open_dialog.h"
#include "texture/picture_import.h"

void OpenTexturePicture(App& app)
{
    // note: app.pictureFile keeps the last picture read; only a fresh read is converted, so
    // a cancelled dialog or a failed read does not bring back an older picture.
    if (ChooseAndReadFile(app, app.pictureFile, kPictureFileFilters).outcome != OpenOutcome::kRead)
        return;
    const PictureStatus status =
        LoadTexturePicture(app.maps.texture.span(), app.pictureFile.Bytes());
    if (!status.Ok()) {
        std::fprintf(stderr, "veskaro: the picture was not used: %s\n", status.failure);
        ShowNotice(app, std::string("Texture not loaded: ") + status.failure);
        return;
    }
    RefreshSmallTexture(app.maps);
    ShowNotice(app, "Texture loaded");
}
