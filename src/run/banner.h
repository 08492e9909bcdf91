#pragma once

// Clears the console and draws the start-up banner; leaves light grey on black.
void ShowBanner();
