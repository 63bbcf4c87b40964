// Creating and freeing the media resolvers of EngineState.
// Needs: EngineState, the media resolver.
#include "files/files_lifecycle.h"

#include "engine/engine_state.h"
#include "files/media_resolver.h"

namespace kestrum::files {

void create() {
  engine.generalResolver = createMediaResolver();
  engine.movieResolver = createMediaResolver();
}

void stop() {
  // Freeing a resolver resets it, which deletes the last file it unpacked.
  for (MediaResolver** resolver : {&engine.movieResolver, &engine.generalResolver}) {
    MediaResolver* doomed = *resolver;
    *resolver = nullptr;
    freeMediaResolver(doomed);
  }
}

}  // namespace kestrum::files
