// The library answer as the library page reads it: a list of top-level nodes under the root (or
// one node object). A decoded tree is within the depth limit, equal to its copy, and walks and
// releases without touching the call stack's limits.
#include "features/library/models/library_node.h"
#include "fuzz_input.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The deepest level, found without recursion.
int depthOf(const LibraryNode &root) {
    int deepest = 0;
    std::vector<std::pair<const LibraryNode *, int>> pending{{&root, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        if (node->children())
            for (const LibraryNode &child : *node->children())
                pending.emplace_back(&child, depth + 1);
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto body = json::parse(fuzzBytes(data, size));
    if (!body) return 0;
    try {
        LibraryNode tree;
        if (body->is_array()) {
            QList<LibraryNode> sections;
            for (const Json &element : *body)
                sections.append(LibraryNode::fromJson(element));
            tree = LibraryNode(LibraryNode::kRootTitle, LibraryNodeType::folder, std::move(sections));
        } else {
            tree = LibraryNode::fromJson(*body);
        }
        const LibraryNode copy = tree;
        if (copy != tree || !copy.sharesChildrenWith(tree)) fuzzFail();
        // The root added above the list is one level more than the limit of one decoded node.
        if (depthOf(tree) > LibraryNode::kMaxDepth + 1) fuzzFail();
    } catch (const DecodeError &) {
    }
    return 0;
}
