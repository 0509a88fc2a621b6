// The standard handles that a run was started without and that prepare_standard_streams() took
// with the NUL device. Reading one meets the end and writing one fails, as on a closed handle,
// whatever the NUL device itself would do (DOSBox's gives zeros to every read).
#pragma once

namespace zt::dos {

void mark_held(int fd);
bool is_held(int fd);

} // namespace zt::dos
