/*
 * Decodes a course from a JSON object and judges whether a price text is a usable amount. Decoding
 * is all or nothing: a field that throws leaves the caller with no course at all.
 */
#include "features/catalogue/models/course_model.h"

#include "core/json/record_fields.h"

#include <QRegularExpression>

CourseModel::CourseModel(Fields fields)
    : m_f(std::move(fields)) {}

CourseModel CourseModel::fromJson(const Json &object) {
    const QString what = QStringLiteral("course");
    json::requireObject(object, what);
    json::optionalText(object, "price_type", what); // not kept, but it must be text when present
    Fields f;
    f.id = json::requireInt(object, "id", what);
    f.title = json::optionalText(object, "title", what).value_or(QString());
    f.description = json::optionalText(object, "description", what);
    f.featuredImage = json::optionalText(object, "featured_image", what);
    // Kept as text because the exact spelling matters later: isFree() compares it with "0" and
    // isAmount() tests its digits.
    f.price = json::optText(object, "price");
    f.teacherName = json::optionalText(object, "teacher_name", what);
    f.teacherImage = json::optionalText(object, "teacher_image", what);
    return CourseModel(std::move(f));
}

bool CourseModel::isAmount(const QString &text) {
    // Compiled once, on the first call. The anchored pattern has to cover the whole text: "7.5"
    // and "999999.999" pass, while "1000000", "5." and "-1" fail.
    static const QRegularExpression amount(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,6}(\\.[0-9]{1,3})?")));
    return amount.match(text).hasMatch();
}

bool CourseModel::operator==(const CourseModel &o) const {
    return m_f.id == o.m_f.id && m_f.title == o.m_f.title && m_f.description == o.m_f.description &&
           m_f.featuredImage == o.m_f.featuredImage && m_f.price == o.m_f.price &&
           m_f.teacherName == o.m_f.teacherName && m_f.teacherImage == o.m_f.teacherImage;
}
