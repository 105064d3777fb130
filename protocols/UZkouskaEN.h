#pragma once
// EN and ISO exam windows: what the main window calls.

// EN 287 and ISO 9606.
void ShowZkouskyEN287();
// EN ISO 14732.
void ShowZkouskyEN1418();
// EN ISO 17660.
void ShowZkouskyEN17660();
// EN ISO 13585.
void ShowZkouskyEN13133();
// EN 13067.
void ShowZkouskyEN13067();
