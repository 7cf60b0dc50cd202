/*
 * Checks a profile before handing it over and, on refusal, describes the first problem met. JSON
 * passes three stages: syntax, the array of two outputs, then each output's keys, the whole-number
 * ones driven by the kWholeFields table. A ".str" profile is decoded as stored, and then its
 * currents and trigger sources are checked. Both readers work on a local DeviceConfig and copy it
 * out last, so a refusal leaves the caller's config as it was.
 */
#include "vantorclient/strict_profile_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cfloat>
#include <cmath>

namespace profile {
namespace {

// One row per whole-number key: its name, its limit, the words used when the limit is passed, and
// the way into the record. A new key needs only a new row.
struct WholeField
{
    const char *key;
    double highest; // the field's bits, or the last code with a meaning
    const char *meaning;
    // Puts a value already checked against highest into its field.
    void (*store)(ChannelConfig &record, double value);
};

// Checks one value as the file holds it, before it meets the record's
// narrower field.
QString wholeProblem(const QJsonValue &value, const WholeField &field)
{
    const double number = value.toDouble();
    // Seventeen digits show a double in full; with six, 65535.000001 would be reported as 65535,
    // not a whole number.
    if (!std::isfinite(number) || std::trunc(number) != number)
        return QStringLiteral("is %1, not a whole number").arg(number, 0, 'g', 17);
    if (number < 0)
        return QStringLiteral("is %1, below 0").arg(number, 0, 'g', 17);
    // For "pulseDelay" 65536 gives "is 65536, beyond 16 bits".
    if (number > field.highest)
        return QStringLiteral("is %1, %2").arg(number, 0, 'g', 17).arg(QLatin1String(field.meaning));
    return QString();
}

QString currentProblem(double number)
{
    // NaN needs the isfinite test, as it compares false with any limit. The bound at FLT_MAX also
    // keeps the later cast to float defined.
    if (!std::isfinite(number) || number > FLT_MAX)
        return QStringLiteral("is not a current a controller can hold");
    if (number < 0)
        return QStringLiteral("is %1, below 0").arg(number, 0, 'g', 17);
    return QString();
}

// Rows are checked in this order, which decides the problem reported when several keys are wrong.
// No limit may exceed what its field holds, because the casts are undefined beyond that;
// 4294967295 is 2^32 - 1, which a double holds exactly.
const WholeField kWholeFields[] = {
    {"mode", 3, "a mode with no meaning (0 to 3)",
     [](ChannelConfig &record, double value) { record.mode = static_cast<uint8_t>(value); }},
    {"input", kHighestTriggerSource, "a trigger source with no meaning (0 to 2)",
     [](ChannelConfig &record, double value) { record.input = static_cast<uint8_t>(value); }},
    {"trigger", 1, "an edge with no meaning (0 falling, 1 rising)",
     [](ChannelConfig &record, double value) { record.trigger = static_cast<uint8_t>(value); }},
    {"repeat", 4294967295.0, "beyond 32 bits",
     [](ChannelConfig &record, double value) { record.repeat = static_cast<uint32_t>(value); }},
    {"pulseDelay", 65535, "beyond 16 bits",
     [](ChannelConfig &record, double value) { record.pulseDelay = static_cast<uint16_t>(value); }},
    {"pulseWidth", 4294967295.0, "beyond 32 bits",
     [](ChannelConfig &record, double value) { record.pulseWidth = static_cast<uint32_t>(value); }},
    {"offTime", 4294967295.0, "beyond 32 bits",
     [](ChannelConfig &record, double value) { record.offTime = static_cast<uint32_t>(value); }},
};

bool outputFromJson(const QJsonValue &element, int output, ChannelConfig *record, QString *problem)
{
    const QString where = QStringLiteral("output %1").arg(output);
    if (!element.isObject()) {
        *problem = where + QStringLiteral(" is not an object of settings");
        return false;
    }
    const QJsonObject object = element.toObject();
    const QString key = QStringLiteral("current");
    // Tested apart from the type, since a missing key would otherwise be reported as "not a
    // number".
    if (!object.contains(key)) {
        *problem = where + QStringLiteral(": \"current\" is missing");
        return false;
    }
    if (!object.value(key).isDouble()) {
        *problem = where + QStringLiteral(": \"current\" is not a number");
        return false;
    }
    const QString current = currentProblem(object.value(key).toDouble());
    if (!current.isEmpty()) {
        *problem = where + QStringLiteral(": \"current\" ") + current;
        return false;
    }
    // Filled aside and copied to *record only once all keys have passed.
    ChannelConfig result{};
    result.current = static_cast<float>(object.value(key).toDouble());
    for (const WholeField &field : kWholeFields) {
        const QString name = QLatin1String(field.key);
        // Gives messages such as: output 2: "mode" is missing.
        const QString quoted = QStringLiteral(": \"") + name + QStringLiteral("\" ");
        if (!object.contains(name)) {
            *problem = where + quoted + QStringLiteral("is missing");
            return false;
        }
        const QJsonValue value = object.value(name);
        if (!value.isDouble()) {
            *problem = where + quoted + QStringLiteral("is not a number");
            return false;
        }
        const QString wrong = wholeProblem(value, field);
        if (!wrong.isEmpty()) {
            *problem = where + quoted + wrong;
            return false;
        }
        // Safe to narrow only now that wholeProblem has found the value whole and within the row's
        // limit.
        field.store(result, value.toDouble());
    }
    *record = result;
    return true;
}

QString layoutProblem(const QJsonDocument &document)
{
    // A document that parsed is either an array or an object, so one that is no array can be
    // called an object. This holds only after the caller has ruled out a parse error.
    if (!document.isArray())
        return QStringLiteral("the file holds an object, not the array of the two outputs");
    const int count = document.array().size();
    if (count != 2)
        return QStringLiteral("the file holds %1 %2, not the two a profile holds")
            .arg(count)
            .arg(count == 1 ? QStringLiteral("output") : QStringLiteral("outputs"));
    return QString();
}

} // namespace

bool parseStrictJsonProfile(const QByteArray &text, DeviceConfig *config, QString *problem)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *problem = QStringLiteral("not JSON: %1 at byte %2").arg(parseError.errorString()).arg(parseError.offset);
        return false;
    }
    *problem = layoutProblem(document);
    // An empty text means no problem, so after a success *problem is empty as well.
    if (!problem->isEmpty())
        return false;
    DeviceConfig result{};
    for (int i = 0; i < 2; ++i) {
        // Messages count outputs from 1, the channel array from 0.
        if (!outputFromJson(document.array().at(i), i + 1, &result.channel[i], problem))
            return false;
    }
    *config = result;
    return true;
}

bool decodeStrictLegacyProfile(const QByteArray &bytes, DeviceConfig *config, QString *problem)
{
    // Decoding would fill a short file up with zeros, which would then pass for settings, so the
    // length is checked first.
    if (bytes.size() < kLegacyProfileSize) {
        *problem = QStringLiteral("the file has %1 bytes, fewer than the %2 of a .str profile")
                       .arg(bytes.size())
                       .arg(kLegacyProfileSize);
        return false;
    }
    // The sanitising decoder would turn a NaN current or a trigger source of 7 into 0 and hide it
    // from the checks below.
    const DeviceConfig stored = decodeLegacyProfileAsStored(bytes);
    for (int i = 0; i < 2; ++i) {
        const QString where = QStringLiteral("output %1: ").arg(i + 1);
        const ChannelConfig &record = stored.channel[i];
        const QString current = currentProblem(static_cast<double>(record.current));
        // A NaN or infinity in the file's float survives the widening to double, so currentProblem
        // still sees it.
        if (!current.isEmpty()) {
            *problem = where + QStringLiteral("the current ") + current;
            return false;
        }
        if (record.input > kHighestTriggerSource) {
            *problem = where + QStringLiteral("trigger source %1 has no meaning (0 to 2)").arg(record.input);
            return false;
        }
    }
    *config = stored;
    return true;
}

} // namespace profile
