#pragma once
// Download of welders by ID: what the main window calls.

// The modal dialog that fetches welders by their IDs.
void ShowDownloadWeldersFromANB();
