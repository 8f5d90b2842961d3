/*
 * Fetches the library's sections and turns the JSON into nodes. Decoding is all or nothing: one
 * unreadable section fails the whole answer.
 */
#include "features/library/repositories/library_repository.h"

#include "core/api/api_consumer.h"

LibraryRepository::LibraryRepository(std::shared_ptr<ApiConsumer> api)
    : m_api(std::move(api)) {}

QCoro::Task<QList<LibraryNode>> LibraryRepository::getLibraryNodes() {
    const Json body = co_await m_api->get(QStringLiteral("library"));
    co_return decodeNodes(body);
}

QList<LibraryNode> LibraryRepository::decodeNodes(const Json &body) {
    // Thrown outside the try below, so callers can still catch this type apart from a plain
    // DecodeError.
    if (!body.is_array())
        throw LibraryAnswerNotAList(
            QStringLiteral("library answer: expected a list, got %1").arg(QLatin1String(body.type_name())));
    QList<LibraryNode> sections;
    sections.reserve(qsizetype(body.size()));
    for (std::size_t index = 0; index < body.size(); ++index) {
        try {
            sections.append(LibraryNode::fromJson(body[index]));
        } catch (const DecodeError &e) {
            // Rethrown with the section's zero-based position, so the message tells which entry
            // failed.
            throw DecodeError(QStringLiteral("library answer [%1]: %2").arg(index).arg(e.message()));
        }
    }
    return sections;
}
