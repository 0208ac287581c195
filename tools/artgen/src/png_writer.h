#pragma once

#include "sheet.h"
#include "sheet_packer.h"

#include <string>

// Draws every frame at its packed rect and saves the image as PNG. Returns an error text, empty on success.
std::string writeSheetPng(const Sheet& sheet, const PackedSheet& packed, const std::string& path);
