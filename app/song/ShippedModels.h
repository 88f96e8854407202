// The keyboard models the program ships, one per generation of the model-name table: their
// names, the voices and drum sounds they name, the song voices they convert, the category rows
// they have and their pictures. The model-file program writes them into the data folder; a test
// checks the committed files against them.
#pragma once

#include "song/ModelFileWriter.h"

#include <QByteArray>

inline constexpr int ShippedModelCount = 7;
inline constexpr int PictureWidth = 181;
inline constexpr int PictureHeight = 36;
inline constexpr int PictureRowBytes = 544;
inline constexpr int PictureBytes = PictureRowBytes * PictureHeight; // 19,584

// File name of the model of generation 0..6 ("Zentro1.exm" .. "LumareSendo.exm"); empty outside.
const char* shippedModelFileName(int generation);

// The model of generation 0..6. Needs the category table (initVexaVoiceTable) and the voice table.
ModelFileContent shippedModel(int generation);

// The model's picture: 181 x 36 pixels, blue-green-red, rows padded to 544 bytes, bottom row
// first, drawn from rectangles alone so that every machine makes the same bytes.
QByteArray modelPicture(int generation);
