#include "platform/scripting/SaveSystem.h"

#include "platform/app/AtomicFile.h"
#include "platform/runtime/Runtime.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace vigil
{

namespace
{
using Json = nlohmann::ordered_json;

// Writes a token's fields into a JSON object.
class TokenWriter final : public FieldVisitor
{
public:
    explicit TokenWriter(Json& out) : m_Out(out) {}

protected:
    void Visit(std::string_view name, FieldType type, void* value) override
    {
        const std::string key(name);
        if (type == FieldTypeOf<bool>())
            m_Out[key] = *static_cast<bool*>(value);
        else if (type == FieldTypeOf<int>())
            m_Out[key] = *static_cast<int*>(value);
        else if (type == FieldTypeOf<float>())
            m_Out[key] = *static_cast<float*>(value);
        else if (type == FieldTypeOf<double>())
            m_Out[key] = *static_cast<double*>(value);
        else if (type == FieldTypeOf<std::string>())
            m_Out[key] = *static_cast<std::string*>(value);
        else if (type == FieldTypeOf<Vec3>())
        {
            const Vec3& v = *static_cast<Vec3*>(value);
            m_Out[key] = Json::array({v.x, v.y, v.z});
        }
        else if (type == FieldTypeOf<std::vector<std::string>>())
            m_Out[key] = *static_cast<std::vector<std::string>*>(value);
        else if (type == FieldTypeOf<std::vector<double>>())
            m_Out[key] = *static_cast<std::vector<double>*>(value);
    }

private:
    Json& m_Out;
};

// Reads a token's fields back; a field of the wrong kind is an error naming it.
class TokenReader final : public FieldVisitor
{
public:
    explicit TokenReader(const Json& in) : m_In(in) {}
    std::string error;

protected:
    void Visit(std::string_view name, FieldType type, void* value) override
    {
        const std::string key(name);
        if (!m_In.contains(key) || !error.empty())
            return;
        const Json& j = m_In.at(key);
        const auto fail = [&](const char* expected) { error = "field " + key + ": expected " + expected; };
        if (type == FieldTypeOf<bool>())
            j.is_boolean() ? void(*static_cast<bool*>(value) = j.get<bool>()) : fail("true or false");
        else if (type == FieldTypeOf<int>())
            j.is_number_integer() ? void(*static_cast<int*>(value) = j.get<int>()) : fail("a whole number");
        else if (type == FieldTypeOf<float>())
            j.is_number() ? void(*static_cast<float*>(value) = j.get<float>()) : fail("a number");
        else if (type == FieldTypeOf<double>())
            j.is_number() ? void(*static_cast<double*>(value) = j.get<double>()) : fail("a number");
        else if (type == FieldTypeOf<std::string>())
            j.is_string() ? void(*static_cast<std::string*>(value) = j.get<std::string>()) : fail("a text");
        else if (type == FieldTypeOf<Vec3>())
        {
            if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
                return fail("[x, y, z]");
            *static_cast<Vec3*>(value) = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
        }
        else if (type == FieldTypeOf<std::vector<std::string>>())
        {
            if (!j.is_array())
                return fail("a list of texts");
            auto& out = *static_cast<std::vector<std::string>*>(value);
            out.clear();
            for (const Json& item : j)
            {
                if (!item.is_string())
                    return fail("a list of texts");
                out.push_back(item.get<std::string>());
            }
        }
        else if (type == FieldTypeOf<std::vector<double>>())
        {
            if (!j.is_array())
                return fail("a list of numbers");
            auto& out = *static_cast<std::vector<double>*>(value);
            out.clear();
            for (const Json& item : j)
            {
                if (!item.is_number())
                    return fail("a list of numbers");
                out.push_back(item.get<double>());
            }
        }
    }

private:
    const Json& m_In;
};
} // namespace

std::unique_ptr<SaveToken> MemoryTransform::GetToken(SceneObject& target) const
{
    auto token = std::make_unique<TokenTransform>();
    token->m_Position = target.GetPosition();
    token->m_Rotation = target.GetEulerAngles();
    return token;
}

void MemoryTransform::OnRemember(SceneObject& target, const SaveToken& token) const
{
    const auto& t = static_cast<const TokenTransform&>(token);
    target.SetPositionAndRotation(t.m_Position, Quat::Euler(t.m_Rotation));
}

std::string Remember::SaveKey() const { return m_SaveId.empty() ? GetObject().GetName() : m_SaveId; }

void SaveSystem::CollectRemembers(std::vector<Remember*>& out) const
{
    out.clear();
    for (SceneObject* root : m_Runtime.GetScene().GetRoots())
    {
        std::vector<Remember*> found;
        root->GetComponentsInChildren(found, true);
        out.insert(out.end(), found.begin(), found.end());
    }
}

bool SaveSystem::Save(const std::filesystem::path& file)
{
    Json root;
    root["version"] = 1;
    Json& objects = root["objects"];
    objects = Json::object();
    std::vector<Remember*> remembers;
    CollectRemembers(remembers);
    for (Remember* remember : remembers)
    {
        Json& entry = objects[remember->SaveKey()];
        entry = Json::object();
        for (const auto& memory : remember->m_Memories)
        {
            if (!memory)
                continue;
            std::unique_ptr<SaveToken> token = memory->GetToken(remember->GetObject());
            Json fields = Json::object();
            TokenWriter writer(fields);
            token->Describe(writer);
            entry[std::string(memory->TypeTitle())] = std::move(fields);
        }
    }

    std::string error;
    if (!WriteFileAtomically(file, root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n", &error))
    {
        m_Runtime.GetLog().Error("[SaveSystem] cannot write the save file " + file.string() + ": " + error);
        return false;
    }
    return true;
}

bool SaveSystem::Load(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
    {
        m_Runtime.GetLog().Warning("[SaveSystem] no save file at " + file.string());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    Json root = Json::parse(text.str(), nullptr, false);
    if (root.is_discarded() || !root.is_object() || !root.contains("objects") || !root["objects"].is_object())
    {
        m_Runtime.GetLog().Warning("[SaveSystem] the save file " + file.string() + " is not a save file; nothing was loaded");
        return false;
    }
    const Json& objects = root["objects"];

    // Read every token first, so a bad entry applies nothing at all.
    struct Pending
    {
        Remember* remember;
        const SaveMemory* memory;
        std::unique_ptr<SaveToken> token;
    };
    std::vector<Pending> pending;
    std::vector<Remember*> remembers;
    CollectRemembers(remembers);
    for (Remember* remember : remembers)
    {
        const std::string key = remember->SaveKey();
        if (!objects.contains(key) || !objects[key].is_object())
            continue;
        const Json& entry = objects[key];
        for (const auto& memory : remember->m_Memories)
        {
            if (!memory)
                continue;
            const std::string title(memory->TypeTitle());
            if (!entry.contains(title))
                continue;
            const Json& fields = entry[title];
            std::unique_ptr<SaveToken> token = memory->NewToken();
            TokenReader reader(fields);
            if (fields.is_object())
                token->Describe(reader);
            else
                reader.error = "expected an object of fields";
            if (!reader.error.empty())
            {
                m_Runtime.GetLog().Warning("[SaveSystem] " + file.string() + ": /objects/" + key + "/" + title + ": " +
                                           reader.error + "; nothing was loaded");
                return false;
            }
            pending.push_back({remember, memory.Get(), std::move(token)});
        }
    }
    for (Pending& p : pending)
        p.memory->OnRemember(p.remember->GetObject(), *p.token);
    return true;
}

} // namespace vigil
