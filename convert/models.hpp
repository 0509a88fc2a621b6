// The two models and their files: the one place that names them. ztprog asks for one by its
// number, the page by its name; the list is read from the model's list file and the image
// written to its image file, both in the current directory.
//
//   number  name    list file   image file
//   1       ZT310   ZT310.prg   ZT310.bin
//   2       ZT870   ZT870.prg   ZT870.bin
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zt {

struct Model {
    std::string_view name;
    std::string_view list_file;
    std::string_view image_file;
};

inline constexpr std::string_view list_suffix = ".prg";
inline constexpr std::string_view image_suffix = ".bin";

inline constexpr std::array<Model, 2> models{{
    {"ZT310", "ZT310.prg", "ZT310.bin"},
    {"ZT870", "ZT870.prg", "ZT870.bin"},
}};

// The model that the answer `number` chooses: 1 the first, 2 the second; nothing for another.
constexpr std::optional<Model> model_for_answer(std::int16_t number)
{
    if (number < 1 || static_cast<std::size_t>(number) > models.size()) {
        return std::nullopt;
    }
    return models[static_cast<std::size_t>(number - 1)];
}

// The model named `name` exactly; nothing for another name.
constexpr std::optional<Model> model_named(std::string_view name)
{
    for (const Model& model : models) {
        if (model.name == name) {
            return model;
        }
    }
    return std::nullopt;
}

} // namespace zt
