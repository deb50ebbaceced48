/*
 * Turns the facts of a collection answer into the form DetectBlock takes, and gives back the host
 * and a message when it finds a block.
 */
#include "engine/listing_block_check.h"

#include <utility>

#include "collect/program_collect_environment.h"
#include "engine/engine_log_lines.h"

namespace pelgrane::engine {

collect::ListingBlockCheck ListingBlockCheck(BlockMarkers markers) {
  return [markers = std::move(markers)](const std::string& address,
                                        const std::string& bytes) -> std::optional<collect::ListingBlock> {
    // The facts belong to the latest answer, so the check must run before another collection
    // request replaces them.
    const collect::CollectAnswerFacts answer = collect::LastCollectAnswer();
    item::AnswerFacts facts;
    facts.status = static_cast<int>(answer.status);
    facts.finalAddress = answer.finalAddress;
    const BlockKind kind = DetectBlock(markers, address, facts, bytes);
    if (kind == BlockKind::None) return std::nullopt;
    const std::string host = HostOf(address);
    return collect::ListingBlock{host, ListingBlockedMessage(host, kind, facts.status)};
  };
}

}  // namespace pelgrane::engine
