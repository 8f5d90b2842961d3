#pragma once

#include "core/json/json.h"
#include "features/library/models/library_node.h"

#include <QCoroTask>
#include <QList>

#include <memory>

class ApiConsumer;

// The library's answer was valid JSON but not a list of sections. The library page keeps the tree
// it was opened with and says nothing, unlike other decoding faults.
class LibraryAnswerNotAList : public DecodeError {
public:
    using DecodeError::DecodeError;
};

// The library's one endpoint. Request failures reach the caller unchanged.
class LibraryRepository {
public:
    explicit LibraryRepository(std::shared_ptr<ApiConsumer> api);

    // GET "library": the top-level sections, in the server's order. Throws LibraryAnswerNotAList
    // for an answer that is not a list, and DecodeError for a section that cannot be read.
    QCoro::Task<QList<LibraryNode>> getLibraryNodes();

    // What getLibraryNodes() makes of an answer.
    static QList<LibraryNode> decodeNodes(const Json &body);

private:
    std::shared_ptr<ApiConsumer> m_api;
};
