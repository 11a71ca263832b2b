#pragma once
// Shared set-up of the fuzz targets: an offscreen application (the definition holder is a
// widget) and a scratch folder for the files a target writes.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

void FuzzInitialise();
// Answers every message box at once (OK, or Yes to a question); call per input.
void FuzzAnswerMessageBoxes();
// The scratch folder of this process (created once).
const QString &FuzzFolder();
bool FuzzWriteFile(const QString &path, const uint8_t *data, size_t size);
