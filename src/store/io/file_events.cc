#include "store/io/file_events.h"

#include "store/indexes/file_indexes.h"
#include "store/io/store_file.h"
#include "store/pages/page_cache.h"
#include "store/pages/record_location_cache.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

void ForgetPagesAndLocations(StoreFile& file) {
  OnRefresh(file);
  file.post_office().record_locations().RecordCacheForgetFile(file.id());
}

}  // namespace

void OnRefresh(StoreFile& file) {
  DropFilePages(file);
  file.indexes().MarkFileIndexesStale();
}

Status OnOutermostLock(StoreFile& file) {
  file.indexes().MarkFileIndexesStale();
  return file.indexes().ReloadIfChanged();
}

void OnBracketEnd(StoreFile& file) { file.post_office().record_locations().ReleaseFile(file.id()); }

void ThrowAwayChanges(StoreFile& file) { ForgetPagesAndLocations(file); }

void OnGenerationChange(StoreFile& file) { ForgetPagesAndLocations(file); }

void OnLastClose(StoreFile& file) { ForgetPagesAndLocations(file); }

}  // namespace ko
