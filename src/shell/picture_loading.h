#pragma once
// How a picture becomes the texture: the key "X".

struct App;

// Shows the picture dialog, reads the chosen file and converts it into the texture, then
// refreshes the small texture and says in the status line whether the picture was used (and
// if not, why; the texture then stays as it was). The texture coordinates, the bump map and
// the light maps are left as they were. A cancelled dialog changes nothing; a file that
// cannot be read says so through the read and changes nothing either.
void OpenTexturePicture(App& app);
