// The bits that a bulletin board's entry has of its own.
#pragma once

#include <cstdint>

#include "core/lists/field_attributes.h"
#include "ko/directory_attributes.h"

namespace ko {

// In FieldTag::kBoardSubtype, beside kDirectoryUpdateBoardSubtype.
inline constexpr uint32_t kPostOfficeBoardSubtype = 0x2;  // made for the post office's list
inline constexpr uint32_t kAnyBoardSubtype = 0x4;

inline constexpr FieldAttribute kBoardMarkField = {KO_ATTR_BOARD_MARK, FieldTag::kBoardSubtype,
                                                   FieldForm::kBit, 0x8};
inline constexpr FieldAttribute kBoardPropertyField = {
    KO_ATTR_BOARD_PROPERTY, FieldTag::kPropertyFlags, FieldForm::kBit, 0x800};

}  // namespace ko
