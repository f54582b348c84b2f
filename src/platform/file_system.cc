/*
 * Chooses the file system in use: the native one while the pointer is null, otherwise the
 * replacement, which is borrowed and not owned.
 */
#include "platform/file_system.h"

namespace ko {
namespace {

FileSystem* replacement_file_system = nullptr;

}  // namespace

FileSystem& CurrentFileSystem() {
  return replacement_file_system != nullptr ? *replacement_file_system : NativeFileSystem();
}

FileSystem& ReplaceFileSystem(FileSystem& replacement) {
  FileSystem& previous = CurrentFileSystem();
  replacement_file_system = &replacement;
  return previous;
}

}  // namespace ko
