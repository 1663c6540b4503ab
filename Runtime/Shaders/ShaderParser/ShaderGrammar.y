/* Grammar of the shader description language. It builds the parse tree into the shader the
   pre-parse installed while it reduces, keeps a stack of states that nested blocks inherit, and
   stops at the first syntax error. Every value cell is plain data (so the stacks can grow by
   copying); what an action allocates is owned by the cell until an action takes it, and the
   destructors below free whatever a failed parse leaves on the stack. */

%define api.token.prefix {GRAMMAR_}
%define api.header.include {"Runtime/Shaders/ShaderParser/ShaderGrammar.h"}
%expect 0

%code requires {
namespace Lumaform
{
struct FloatVal;
struct ParserVectorValue;
struct ParserProperties;
struct ParserTextureProperty;
struct ParserBindChannels;
struct ParserSubShader;
struct ParserBasePass;
struct ParserGrabPass;
struct ParserSetTexture;
struct ParserProgram;
struct ParserSubProgram;
}
struct GrammarPropertyHead;
struct GrammarStrings;
struct GrammarTags;
struct GrammarPasses;
struct GrammarStages;
}

%code {
#include <climits>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Runtime/Shaders/ShaderParser/ShaderLexer.h"
#include "Runtime/Shaders/ShaderParser/ShaderTags.h"
#include "Runtime/Shaders/ShaderParser/ShaderTokens.h"

#define SHADER_TOKEN_CHECK(name) static_assert(int(GRAMMAR_##name) == int(name), "the grammar and the scanner disagree on " #name);
SHADER_TOKEN_LIST(SHADER_TOKEN_CHECK)
#undef SHADER_TOKEN_CHECK

using namespace Lumaform;

struct GrammarPropertyHead
{
    std::string name;
    std::string description;
    std::vector<std::string> attributes;
};

struct GrammarStrings
{
    std::vector<std::string> items;
};

struct GrammarTags
{
    ParserTagMap map;
};

struct GrammarPasses
{
    std::vector<ParserBasePass*> items;
    ~GrammarPasses()
    {
        for (ParserBasePass* pass : items)
            delete pass;
    }
};

struct GrammarStages
{
    std::vector<ParserSetTexture> items;
};

namespace
{
ParserShaderState& State()
{
    return *g_StateStack.back();
}

ParserShaderState& StateBelow()
{
    return *g_StateStack[g_StateStack.size() - 2];
}

// Numbers used as integers come from the text: clamp in floating point before converting.
int ToInt(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483648.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}

std::string TakeString(char* s)
{
    std::string text(s ? s : "");
    FreeParserString(s);
    return text;
}

// ASCII letters only.
std::string UpperCase(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

Lumaform::FloatVal* Constant(float value)
{
    Lumaform::FloatVal* result = new Lumaform::FloatVal;
    result->val = value;
    return result;
}

Lumaform::FloatVal* PropertyValue(char* name)
{
    Lumaform::FloatVal* result = new Lumaform::FloatVal;
    result->name.Init(name);
    FreeParserString(name);
    return result;
}

// Takes the cell's value.
void Assign(Lumaform::FloatVal& field, Lumaform::FloatVal* value)
{
    field = *value;
    delete value;
}

void Assign(ParserVectorValue& field, ParserVectorValue* value)
{
    field = *value;
    delete value;
}

ParserVectorValue* MakeVector(Lumaform::FloatVal* x, Lumaform::FloatVal* y, Lumaform::FloatVal* z, Lumaform::FloatVal* w)
{
    ParserVectorValue* result = new ParserVectorValue;
    Assign(result->m_Components[0], x);
    Assign(result->m_Components[1], y);
    Assign(result->m_Components[2], z);
    if (w)
        Assign(result->m_Components[3], w);
    else
        result->m_Components[3].val = 1;
    return result;
}

void AddTags(ParserTagMap& target, GrammarTags* tags)
{
    // A key already present keeps its value: the enclosing scope's tags win.
    for (const auto& pair : tags->map)
        target.insert(pair);
    delete tags;
}

void ReportError(const std::string& message)
{
    if (g_ParserCurrentErrors)
        g_ParserCurrentErrors->AddShaderError(message, yylineno, false, false);
}

void ClearProgramSlots()
{
    for (ParserProgram*& program : g_ParserContext.programSlots)
    {
        delete program;
        program = nullptr;
    }
}

void StoreProgram(char* type, ParserProgram* program)
{
    static const char* const kTypes[kShaderTypeCount] = {nullptr, "vp", "fp", "gp", "hp", "dp"};
    const std::string name = TakeString(type);
    for (int slot = kShaderVertex; slot < kShaderTypeCount; ++slot)
    {
        if (name != kTypes[slot])
            continue;
        ParserProgram*& target = g_ParserContext.programSlots[slot];
        if (target)
        {
            ReportError("Shader program of type '" + name + "' already exists");
            delete target;
        }
        target = program;
        return;
    }
    ReportError("Shader program had errors");
    delete program;
}

ParserPass* FinishPass(GrammarStages* stages)
{
    ParserPass* pass = new ParserPass(State());
    pass->m_TextureStages = std::move(stages->items);
    delete stages;
    for (int slot = 0; slot < kShaderTypeCount; ++slot)
    {
        pass->m_Programs[slot] = g_ParserContext.programSlots[slot];
        g_ParserContext.programSlots[slot] = nullptr;
    }
    return pass;
}

ParserSubShader* FinishSubShader(GrammarPasses* passes)
{
    ParserSubShader* subShader = new ParserSubShader;
    subShader->m_Tags = State().m_Tags;
    subShader->m_LOD = State().m_LOD;
    subShader->m_Passes = std::move(passes->items);
    passes->items.clear();
    delete passes;
    return subShader;
}

void BeginSubProgram(char* platform)
{
    g_ParserContext.ignoreCurrentSubProgram =
        platform != nullptr && ComputeIgnoreCurrentSubProgram(g_ParserCurrentRendererType, platform);
    FreeParserString(platform);
    delete g_ParserContext.currentSubProgram;
    g_ParserContext.currentSubProgram = g_ParserContext.ignoreCurrentSubProgram ? nullptr : new ParserSubProgram;
}

ParserSubProgram* FinishSubProgram()
{
    ParserSubProgram* subProgram = g_ParserContext.currentSubProgram;
    g_ParserContext.currentSubProgram = nullptr;
    g_ParserContext.ignoreCurrentSubProgram = false;
    return subProgram;
}

ParserSubProgram* CurrentSubProgram()
{
    return g_ParserContext.currentSubProgram;
}

void AddVector(ShaderParamType type, float index, char* name, int dim)
{
    const std::string text = TakeString(name);
    if (CurrentSubProgram())
        CurrentSubProgram()->AddVectorParam(type, ToInt(index), dim, text);
}

void AddMatrix(ShaderParamType type, float index, char* name, int rows)
{
    const std::string text = TakeString(name);
    if (CurrentSubProgram())
        CurrentSubProgram()->AddMatrixParam(type, ToInt(index), text, rows);
}

void AddTexture(int index, char* name, int dimension, int sampler)
{
    const std::string text = TakeString(name);
    if (CurrentSubProgram())
        CurrentSubProgram()->AddTextureParam(index, text.c_str(), static_cast<TextureDimension>(dimension), sampler);
}

int TextureParamCount()
{
    return CurrentSubProgram() ? static_cast<int>(CurrentSubProgram()->m_TextureParams.size()) : 0;
}

unsigned Combine(int first, int operation, int second, int scale)
{
    return (static_cast<unsigned>(scale) << 24) | (static_cast<unsigned>(first) << 16) |
           (static_cast<unsigned>(operation) << 8) | static_cast<unsigned>(second);
}

void AddProperty(ParserProperties* list, GrammarPropertyHead* head, int type, const float* v)
{
    switch (type)
    {
        case ParserProperty::kColor: list->AddColorProperty(head->name, head->description, head->attributes, v[0], v[1], v[2], v[3]); break;
        case ParserProperty::kVector: list->AddVectorProperty(head->name, head->description, head->attributes, v[0], v[1], v[2], v[3]); break;
        case ParserProperty::kFloat: list->AddFloatProperty(head->name, head->description, head->attributes, v[0]); break;
        default: list->AddRangeProperty(head->name, head->description, head->attributes, v[0], v[1], v[2]); break;
    }
    delete head;
}
}
}

%union {
    int i;
    float f;
    char* s;
    float vec4[4];
    unsigned combine;
    Lumaform::FloatVal* value;
    Lumaform::ParserVectorValue* vector;
    Lumaform::ParserProperties* properties;
    GrammarPropertyHead* propertyHead;
    Lumaform::ParserTextureProperty* texture;
    GrammarStrings* strings;
    GrammarTags* tags;
    Lumaform::ParserBindChannels* bindings;
    Lumaform::ParserSubShader* subShader;
    GrammarPasses* passes;
    Lumaform::ParserBasePass* pass;
    Lumaform::ParserGrabPass* grabPass;
    GrammarStages* stages;
    Lumaform::ParserSetTexture* stage;
    Lumaform::ParserProgram* program;
    Lumaform::ParserSubProgram* subProgram;
}

%destructor { FreeParserString($$); } <s>
%destructor { delete $$; } <value> <vector> <properties> <propertyHead> <texture> <strings> <tags> <bindings>
%destructor { delete $$; } <subShader> <passes> <pass> <grabPass> <stages> <stage> <program> <subProgram>

%token TOK_SHADER 258
%token TOK_PROPERTIES 259
%token TOK_SUBSHADER 260
%token TOK_CATEGORY 261
%token TOK_FALLBACK 262
%token TOK_DEPENDENCY 263
%token TOK_CUSTOMEDITOR 264
%token TOK_TAGS 265
%token TOK_LOD 266
%token TOK_NAME 267
%token TOK_BINDCHANNELS 268
%token TOK_MATERIAL 269
%token TOK_AMBIENT 270
%token TOK_DIFFUSE 271
%token TOK_SPECULAR 272
%token TOK_EMISSION 273
%token TOK_SHININESS 274
%token TOK_LIGHTING 275
%token TOK_SEPARATESPECULAR 276
%token TOK_OFFSET 277
%token TOK_ZWRITE 278
%token TOK_CULL 279
%token TOK_ALPHATOMASK 280
%token TOK_COLOR 281
%token TOK_GPUPROGRAMID 282
%token TOK_RANGE 283
%token TOK_ON 284
%token TOK_OFF 285
%token TOK_BIND 286
%token TOK_ZTEST 287
%token TOK_ALPHATEST 288
%token TOK_FOG 289
%token TOK_STENCIL 290
%token TOK_COLORMASK 291
%token TOK_COLORMATERIAL 292
%token TOK_BLEND 293
%token TOK_BLENDOP 294
%token TOK_PASS 295
%token TOK_GRABPASS 296
%token TOK_USEPASS 297
%token TOK_PROGRAM 298
%token TOK_SUBPROGRAM 299
%token <i> TOK_FACE 300
%token <i> TOK_BLENDFACTOR 301
%token <i> TOK_BLENDOPERATION 302
%token TOK_SETTEXTURE 303
%token <i> TOK_TEXDIM 304
%token TOK_FLOAT 305
%token TOK_VECTOR 306
%token TOK_MATRIX 307
%token TOK_MATRIXHALF 308
%token TOK_KEYWORDS 309
%token TOK_CONSTBUFFER 310
%token TOK_BINDCB 311
%token TOK_SETBUFFER 312
%token TOK_VECTORINT 313
%token TOK_SCALARINT 314
%token TOK_VECTORBOOL 315
%token TOK_SCALARBOOL 316
%token TOK_VECTORHALF 317
%token TOK_SCALARHALF 318
%token TOK_VECTORSHORT 319
%token TOK_SCALARSHORT 320
%token <i> TOK_COMPARISON 321
%token <i> TOK_COLORMASKVALUE 322
%token <i> TOK_CHANNEL 323
%token <i> TOK_TEXGENMODE 324
%token <i> TOK_COLORMATERIALMODE 325
%token TOK_MODE 326
%token TOK_DENSITY 327
%token <i> TOK_FOGMODE 328
%token TOK_REF 329
%token TOK_READMASK 330
%token TOK_WRITEMASK 331
%token TOK_COMP 332
%token TOK_COMPFRONT 333
%token TOK_COMPBACK 334
%token TOK_STENCILPASS 335
%token TOK_FAIL 336
%token TOK_ZFAIL 337
%token TOK_PASSFRONT 338
%token TOK_FAILFRONT 339
%token TOK_ZFAILFRONT 340
%token TOK_PASSBACK 341
%token TOK_FAILBACK 342
%token TOK_ZFAILBACK 343
%token <i> TOK_STENCILOP 344
%token TOK_TEXCONSTANTCOLOR 345
%token TOK_COMBINE 346
%token TOK_TEXONE 347
%token TOK_QUAD 348
%token TOK_DOUBLE 349
%token TOK_LERP 350
%token TOK_DOT3 351
%token TOK_DOT3RGBA 352
%token TOK_LIGHTMAPMODE 353
%token TOK_TEXGEN 354
%token <i> TOK_COMBSOURCE 355
%token <s> TOK_IDENTIFIER 356
%token <s> TOK_STRING 357
%token <s> TOK_BRACKETNAME 358
%token <f> TOK_NUMBER 359

%type <properties> property_list
%type <propertyHead> property_head
%type <strings> attributes keyword_strings
%type <texture> texture_options texture_option_list
%type <vec4> default_vector
%type <subShader> subshader
%type <passes> subshader_passes
%type <pass> pass
%type <grabPass> grab_items
%type <stages> texture_stages
%type <stage> texture_stage stage_commands
%type <tags> tags
%type <bindings> bindings
%type <program> program_body
%type <subProgram> subprogram
%type <value> property_value float_value factor_value blendop_value mask_value compare_value stencilop_value face_value switch_value
%type <vector> vector_value
%type <i> bool_value source scale
%type <combine> combine

%%

shader
    : TOK_SHADER TOK_STRING
        {
            g_LastParsedShaderName = $2;
            g_ParserCurrentShader->m_Name = $2;
            FreeParserString($2);
            $2 = nullptr;
        }
      '{' opt_properties body '}'
    ;

opt_properties
    : %empty
    | TOK_PROPERTIES '{' property_list '}'
        {
            g_ParserCurrentShader->m_Properties = $3->m_Properties;
            delete $3;
        }
    ;

property_list
    : %empty { $$ = new ParserProperties; }
    | property_list property_head TOK_COLOR ')' '=' default_vector
        { AddProperty($1, $2, ParserProperty::kColor, $6); $$ = $1; }
    | property_list property_head TOK_FLOAT ')' '=' default_vector
        { AddProperty($1, $2, ParserProperty::kVector, $6); $$ = $1; }
    | property_list property_head TOK_VECTOR ')' '=' default_vector
        { AddProperty($1, $2, ParserProperty::kVector, $6); $$ = $1; }
    | property_list property_head TOK_FLOAT ')' '=' TOK_NUMBER
        { const float v[4] = {$6, 0, 0, 0}; AddProperty($1, $2, ParserProperty::kFloat, v); $$ = $1; }
    | property_list property_head TOK_RANGE '(' TOK_NUMBER ',' TOK_NUMBER ')' ')' '=' TOK_NUMBER
        { const float v[4] = {$11, $5, $7, 0}; AddProperty($1, $2, ParserProperty::kRange, v); $$ = $1; }
    | property_list property_head TOK_TEXDIM ')' '=' TOK_STRING texture_options
        {
            $7->m_DefaultName = TakeString($6);
            $7->m_Dimension = static_cast<TextureDimension>($3);
            $1->AddTextureProperty($2->name, $2->description, $2->attributes, *$7);
            delete $7;
            delete $2;
            $$ = $1;
        }
    ;

property_head
    : attributes TOK_IDENTIFIER '(' TOK_STRING ','
        {
            $$ = new GrammarPropertyHead;
            $$->name = TakeString($2);
            $$->description = TakeString($4);
            $$->attributes = std::move($1->items);
            delete $1;
        }
    ;

attributes
    : %empty { $$ = new GrammarStrings; }
    | attributes TOK_BRACKETNAME { $1->items.push_back(TakeString($2)); $$ = $1; }
    ;

texture_options
    : %empty { $$ = new ParserTextureProperty; }
    | '{' texture_option_list '}' { $$ = $2; }
    ;

texture_option_list
    : %empty { $$ = new ParserTextureProperty; }
    | texture_option_list TOK_TEXGEN TOK_TEXGENMODE { $1->m_TexGenMode = $3; $$ = $1; }
    | texture_option_list TOK_MATRIX TOK_BRACKETNAME { $1->m_MatrixName = TakeString($3); $$ = $1; }
    | texture_option_list TOK_LIGHTMAPMODE { $$ = $1; }
    | texture_option_list TOK_TEXDIM { $1->m_Dimension = static_cast<TextureDimension>($2); $$ = $1; }
    ;

default_vector
    : '(' TOK_NUMBER ',' TOK_NUMBER ',' TOK_NUMBER ',' TOK_NUMBER ')'
        { $$[0] = $2; $$[1] = $4; $$[2] = $6; $$[3] = $8; }
    | '(' TOK_NUMBER ',' TOK_NUMBER ',' TOK_NUMBER ')'
        { $$[0] = $2; $$[1] = $4; $$[2] = $6; $$[3] = 1; }
    ;

body
    : %empty
    | body body_item
    ;

body_item
    : TOK_CATEGORY '{' { PushShaderState(); } commands body '}' { PopShaderState(); }
    | subshader { g_ParserCurrentShader->m_SubShaders.push_back($1); }
    | TOK_FALLBACK TOK_STRING { g_ParserCurrentShader->m_FallbackName = TakeString($2); }
    | TOK_FALLBACK TOK_STRING ',' TOK_NUMBER { g_ParserCurrentShader->m_FallbackName = TakeString($2); }
    | TOK_FALLBACK TOK_OFF { g_ParserCurrentShader->m_FallbackOff = true; }
    | TOK_DEPENDENCY TOK_STRING '=' TOK_STRING
        {
            std::string name = TakeString($2);
            g_ParserCurrentShader->m_Dependencies.emplace_back(std::move(name), TakeString($4));
        }
    | TOK_CUSTOMEDITOR TOK_STRING { g_ParserCurrentShader->m_CustomEditorName = TakeString($2); }
    ;

subshader
    : TOK_SUBSHADER '{' { PushShaderState(); } subshader_passes '}'
        {
            $$ = FinishSubShader($4);
            PopShaderState();
        }
    ;

subshader_passes
    : commands pass { $$ = new GrammarPasses; $$->items.push_back($2); }
    | subshader_passes commands pass { $1->items.push_back($3); $$ = $1; }
    ;

pass
    : TOK_PASS '{' { PushShaderState(); ClearProgramSlots(); } commands texture_stages '}'
        {
            $$ = FinishPass($5);
            PopShaderState();
        }
    | TOK_GRABPASS '{' grab_items '}' { $$ = $3; }
    | TOK_USEPASS TOK_STRING
        {
            ParserUsePass* pass = new ParserUsePass;
            pass->m_Name = TakeString($2).c_str();
            $$ = pass;
        }
    ;

grab_items
    : %empty { $$ = new ParserGrabPass; }
    | grab_items TOK_TAGS '{' tags '}' { AddTags($1->m_Tags, $4); $$ = $1; }
    | grab_items TOK_NAME TOK_STRING { $1->m_Name = UpperCase(TakeString($3)).c_str(); $$ = $1; }
    | grab_items TOK_STRING { $1->m_TextureName = TakeString($2); $$ = $1; }
    ;

tags
    : %empty { $$ = new GrammarTags; }
    | tags TOK_IDENTIFIER '=' TOK_IDENTIFIER
        {
            const int key = GetShaderTagID(TakeString($2));
            $1->map[key] = GetShaderTagID(TakeString($4));
            $$ = $1;
        }
    | tags TOK_STRING '=' TOK_STRING
        {
            const int key = GetShaderTagID(TakeString($2));
            $1->map[key] = GetShaderTagID(TakeString($4));
            $$ = $1;
        }
    ;

bindings
    : TOK_BIND TOK_STRING ',' TOK_CHANNEL
        {
            $$ = new ParserBindChannels;
            $$->Bind(GetShaderChannelFromName($2), static_cast<VertexComponent>($4), true, g_ParserCurrentErrors);
            FreeParserString($2);
        }
    | bindings TOK_BIND TOK_STRING ',' TOK_CHANNEL
        {
            $1->Bind(GetShaderChannelFromName($3), static_cast<VertexComponent>($5), true, g_ParserCurrentErrors);
            FreeParserString($3);
            $$ = $1;
        }
    ;

commands
    : %empty
    | commands command
    ;

command
    : TOK_LOD TOK_NUMBER { State().m_LOD = ToInt($2); }
    | TOK_NAME TOK_STRING { State().m_Name = UpperCase(TakeString($2)).c_str(); }
    | TOK_TAGS '{' tags '}' { AddTags(State().m_Tags, $3); }
    | TOK_BINDCHANNELS '{' bindings '}' { State().m_Channels.MergeWith(*$3); delete $3; }
    | TOK_MATERIAL '{' { PushShaderState(); } material_commands '}'
        {
            ParserShaderState& below = StateBelow();
            below.m_MatAmbient = State().m_MatAmbient;
            below.m_MatDiffuse = State().m_MatDiffuse;
            below.m_MatSpecular = State().m_MatSpecular;
            below.m_MatEmission = State().m_MatEmission;
            below.m_Shininess = State().m_Shininess;
            PopShaderState();
        }
    | TOK_FOG '{' { PushShaderState(); } fog_commands '}'
        {
            ParserShaderState& below = StateBelow();
            below.m_FogColor = State().m_FogColor;
            below.m_FogMode = State().m_FogMode;
            below.m_FogDensity = State().m_FogDensity;
            below.m_FogStart = State().m_FogStart;
            below.m_FogEnd = State().m_FogEnd;
            PopShaderState();
        }
    | TOK_STENCIL '{' { PushShaderState(); } stencil_commands '}'
        {
            ParserShaderState& below = StateBelow();
            below.m_StencilRef = State().m_StencilRef;
            below.m_StencilReadMask = State().m_StencilReadMask;
            below.m_StencilWriteMask = State().m_StencilWriteMask;
            below.m_StencilOp = State().m_StencilOp;
            below.m_StencilOpFront = State().m_StencilOpFront;
            below.m_StencilOpBack = State().m_StencilOpBack;
            PopShaderState();
        }
    | TOK_COLOR vector_value { Assign(State().m_Color, $2); }
    | TOK_LIGHTING bool_value { State().m_Lighting = $2 != 0; }
    | TOK_SEPARATESPECULAR bool_value { State().m_SeparateSpecular = $2 != 0; }
    | TOK_ALPHATOMASK switch_value { Assign(State().m_AlphaToMask, $2); }
    | TOK_ZWRITE switch_value { Assign(State().m_ZWrite, $2); }
    | TOK_ZTEST compare_value { Assign(State().m_ZTest, $2); }
    | TOK_ZTEST TOK_ON { Assign(State().m_ZTest, Constant(4)); }
    | TOK_ZTEST TOK_OFF { Assign(State().m_ZTest, Constant(0)); }
    | TOK_ALPHATEST compare_value float_value
        { Assign(State().m_AlphaTestFunc, $2); Assign(State().m_AlphaTestRef, $3); }
    | TOK_ALPHATEST TOK_ON float_value
        { Assign(State().m_AlphaTestFunc, Constant(4)); Assign(State().m_AlphaTestRef, $3); }
    | TOK_ALPHATEST TOK_OFF { Assign(State().m_AlphaTestFunc, Constant(0)); }
    | TOK_CULL face_value { Assign(State().m_Culling, $2); }
    | TOK_CULL TOK_OFF { Assign(State().m_Culling, Constant(0)); }
    | TOK_BLEND factor_value factor_value
        {
            ParserShaderState& state = State();
            state.m_SrcBlend = *$2;
            state.m_DstBlend = *$3;
            Assign(state.m_SrcBlendAlpha, $2);
            Assign(state.m_DstBlendAlpha, $3);
        }
    | TOK_BLEND factor_value factor_value ',' factor_value factor_value
        {
            ParserShaderState& state = State();
            Assign(state.m_SrcBlend, $2);
            Assign(state.m_DstBlend, $3);
            Assign(state.m_SrcBlendAlpha, $5);
            Assign(state.m_DstBlendAlpha, $6);
        }
    | TOK_BLEND TOK_OFF
        {
            ParserShaderState& state = State();
            Assign(state.m_SrcBlend, Constant(1));
            Assign(state.m_DstBlend, Constant(0));
            Assign(state.m_SrcBlendAlpha, Constant(1));
            Assign(state.m_DstBlendAlpha, Constant(0));
        }
    | TOK_BLENDOP blendop_value { State().m_BlendOp = *$2; Assign(State().m_BlendOpAlpha, $2); }
    | TOK_BLENDOP blendop_value ',' blendop_value { Assign(State().m_BlendOp, $2); Assign(State().m_BlendOpAlpha, $4); }
    | TOK_COLORMASK mask_value { Assign(State().m_ColorMask, $2); }
    | TOK_COLORMATERIAL TOK_COLORMATERIALMODE { State().m_ColorMaterial = $2; }
    | TOK_OFFSET float_value ',' float_value { Assign(State().m_OffsetFactor, $2); Assign(State().m_OffsetUnits, $4); }
    | TOK_GPUPROGRAMID TOK_NUMBER { State().m_GpuProgramID = ToInt($2); }
    | TOK_PROGRAM TOK_STRING '{' program_body '}' { StoreProgram($2, $4); }
    ;

material_commands
    : %empty
    | material_commands TOK_AMBIENT vector_value { Assign(State().m_MatAmbient, $3); }
    | material_commands TOK_DIFFUSE vector_value { Assign(State().m_MatDiffuse, $3); }
    | material_commands TOK_SPECULAR vector_value { Assign(State().m_MatSpecular, $3); }
    | material_commands TOK_EMISSION vector_value { Assign(State().m_MatEmission, $3); }
    | material_commands TOK_SHININESS float_value { Assign(State().m_Shininess, $3); }
    ;

fog_commands
    : %empty
    | fog_commands TOK_COLOR vector_value { Assign(State().m_FogColor, $3); }
    | fog_commands TOK_MODE TOK_FOGMODE { State().m_FogMode = $3; }
    | fog_commands TOK_DENSITY float_value { Assign(State().m_FogDensity, $3); }
    | fog_commands TOK_RANGE float_value ',' float_value { Assign(State().m_FogStart, $3); Assign(State().m_FogEnd, $5); }
    ;

stencil_commands
    : %empty
    | stencil_commands TOK_REF float_value { Assign(State().m_StencilRef, $3); }
    | stencil_commands TOK_READMASK float_value { Assign(State().m_StencilReadMask, $3); }
    | stencil_commands TOK_WRITEMASK float_value { Assign(State().m_StencilWriteMask, $3); }
    | stencil_commands TOK_COMP compare_value { Assign(State().m_StencilOp.m_Comp, $3); }
    | stencil_commands TOK_STENCILPASS stencilop_value { Assign(State().m_StencilOp.m_Pass, $3); }
    | stencil_commands TOK_FAIL stencilop_value { Assign(State().m_StencilOp.m_Fail, $3); }
    | stencil_commands TOK_ZFAIL stencilop_value { Assign(State().m_StencilOp.m_ZFail, $3); }
    | stencil_commands TOK_COMPFRONT compare_value { Assign(State().m_StencilOpFront.m_Comp, $3); }
    | stencil_commands TOK_PASSFRONT stencilop_value { Assign(State().m_StencilOpFront.m_Pass, $3); }
    | stencil_commands TOK_FAILFRONT stencilop_value { Assign(State().m_StencilOpFront.m_Fail, $3); }
    | stencil_commands TOK_ZFAILFRONT stencilop_value { Assign(State().m_StencilOpFront.m_ZFail, $3); }
    | stencil_commands TOK_COMPBACK compare_value { Assign(State().m_StencilOpBack.m_Comp, $3); }
    | stencil_commands TOK_PASSBACK stencilop_value { Assign(State().m_StencilOpBack.m_Pass, $3); }
    | stencil_commands TOK_FAILBACK stencilop_value { Assign(State().m_StencilOpBack.m_Fail, $3); }
    | stencil_commands TOK_ZFAILBACK stencilop_value { Assign(State().m_StencilOpBack.m_ZFail, $3); }
    ;

texture_stages
    : %empty { $$ = new GrammarStages; }
    | texture_stages texture_stage { $1->items.push_back(*$2); delete $2; $$ = $1; }
    ;

texture_stage
    : TOK_SETTEXTURE TOK_BRACKETNAME
        {
            $$ = new ParserSetTexture;
            $$->m_TextureProperty.Init($2);
            FreeParserString($2);
        }
    | TOK_SETTEXTURE TOK_BRACKETNAME '{' stage_commands '}'
        {
            $$ = $4;
            $$->m_TextureProperty.Init($2);
            FreeParserString($2);
        }
    ;

stage_commands
    : %empty { $$ = new ParserSetTexture; }
    | stage_commands TOK_TEXCONSTANTCOLOR vector_value
        { Assign($1->m_ConstantColor, $3); $1->m_HasConstantColor = true; $$ = $1; }
    | stage_commands TOK_COMBINE combine { $1->m_ColorCombine = $3; $1->m_AlphaCombine = $3; $$ = $1; }
    | stage_commands TOK_COMBINE combine ',' combine
        { $1->m_ColorCombine = $3; $1->m_AlphaCombine = $5 | 0x00040004u; $$ = $1; }
    | stage_commands TOK_MATRIX TOK_BRACKETNAME
        { $1->m_MatrixProperty.Init($3); FreeParserString($3); $$ = $1; }
    ;

combine
    : source scale { $$ = Combine($1, 0, 0, $2); }
    | source '*' source scale { $$ = Combine($1, 1, $3, $4); }
    | source '+' source scale { $$ = Combine($1, 2, $3, $4); }
    | source '+' '-' source scale { $$ = Combine($1, 3, $4, $5); }
    | source '-' source scale { $$ = Combine($1, 4, $3, $4); }
    | source TOK_DOT3 source scale { $$ = Combine($1, 6, $3, $4); }
    | source TOK_DOT3RGBA source scale { $$ = Combine($1, 7, $3, $4); }
    | source TOK_LERP '(' TOK_COMBSOURCE ')' source scale { $$ = Combine($1, 0x80 + $4, $6, $7); }
    | source '*' source '+' source scale { $$ = Combine($1, 0xA0 + $3, $5, $6); }
    | source '*' source '+' '-' source scale { $$ = Combine($1, 0xC0 + $3, $6, $7); }
    | source '*' source '-' source scale { $$ = Combine($1, 0xE0 + $3, $5, $6); }
    ;

source
    : TOK_COMBSOURCE { $$ = $1; }
    | TOK_TEXONE '-' TOK_COMBSOURCE { $$ = $3 + 8; }
    ;

scale
    : %empty { $$ = 1; }
    | TOK_DOUBLE { $$ = 2; }
    | TOK_QUAD { $$ = 4; }
    ;

program_body
    : %empty { $$ = new ParserProgram; }
    | program_body subprogram
        {
            if ($2)
                $1->m_SubPrograms.push_back($2);
            $$ = $1;
        }
    ;

subprogram
    : subprogram_start subprogram_items '}' { $$ = FinishSubProgram(); }
    ;

subprogram_start
    : TOK_SUBPROGRAM TOK_STRING '{' { BeginSubProgram($2); }
    | TOK_SUBPROGRAM '{' { BeginSubProgram(nullptr); }
    ;

subprogram_items
    : %empty
    | subprogram_items subprogram_item
    ;

subprogram_item
    : TOK_STRING
        {
            std::string source = TakeString($1);
            if (CurrentSubProgram())
                CurrentSubProgram()->m_Source = std::move(source);
        }
    | TOK_BIND TOK_STRING TOK_CHANNEL
        {
            if (CurrentSubProgram())
                CurrentSubProgram()->m_Channels.Bind(GetShaderChannelFromName($2), static_cast<VertexComponent>($3), false, nullptr);
            FreeParserString($2);
        }
    | TOK_FLOAT TOK_NUMBER TOK_BRACKETNAME { AddVector(kShaderParamFloat, $2, $3, 1); }
    | TOK_VECTOR TOK_NUMBER TOK_BRACKETNAME { AddVector(kShaderParamFloat, $2, $3, 4); }
    | TOK_VECTOR TOK_NUMBER TOK_BRACKETNAME TOK_NUMBER { AddVector(kShaderParamFloat, $2, $3, ToInt($4)); }
    | TOK_SCALARINT TOK_NUMBER TOK_BRACKETNAME { AddVector(kShaderParamInt, $2, $3, 1); }
    | TOK_VECTORINT TOK_NUMBER TOK_BRACKETNAME TOK_NUMBER { AddVector(kShaderParamInt, $2, $3, ToInt($4)); }
    | TOK_SCALARBOOL TOK_NUMBER TOK_BRACKETNAME { AddVector(kShaderParamBool, $2, $3, 1); }
    | TOK_VECTORBOOL TOK_NUMBER TOK_BRACKETNAME TOK_NUMBER { AddVector(kShaderParamBool, $2, $3, ToInt($4)); }
    | TOK_SCALARHALF TOK_NUMBER TOK_BRACKETNAME { AddVector(kShaderParamHalf, $2, $3, 1); }
    | TOK_VECTORHALF TOK_NUMBER TOK_BRACKETNAME TOK_NUMBER { AddVector(kShaderParamHalf, $2, $3, ToInt($4)); }
    | TOK_SCALARSHORT TOK_NUMBER TOK_BRACKETNAME { AddVector(kShaderParamShort, $2, $3, 1); }
    | TOK_VECTORSHORT TOK_NUMBER TOK_BRACKETNAME TOK_NUMBER { AddVector(kShaderParamShort, $2, $3, ToInt($4)); }
    | TOK_MATRIX TOK_NUMBER TOK_BRACKETNAME { AddMatrix(kShaderParamFloat, $2, $3, 4); }
    | TOK_MATRIX TOK_NUMBER TOK_BRACKETNAME TOK_NUMBER { AddMatrix(kShaderParamFloat, $2, $3, ToInt($4)); }
    | TOK_MATRIXHALF TOK_NUMBER TOK_BRACKETNAME { AddMatrix(kShaderParamHalf, $2, $3, 4); }
    | TOK_MATRIXHALF TOK_NUMBER TOK_BRACKETNAME TOK_NUMBER { AddMatrix(kShaderParamHalf, $2, $3, ToInt($4)); }
    | TOK_SETTEXTURE TOK_NUMBER TOK_BRACKETNAME TOK_TEXDIM { AddTexture(ToInt($2), $3, $4, ToInt($2)); }
    | TOK_SETTEXTURE TOK_NUMBER TOK_BRACKETNAME TOK_TEXDIM TOK_NUMBER { AddTexture(ToInt($2), $3, $4, ToInt($5)); }
    | TOK_SETTEXTURE TOK_BRACKETNAME TOK_TEXDIM
        {
            const int index = TextureParamCount();
            AddTexture(index, $2, $3, index);
        }
    | TOK_KEYWORDS '{' keyword_strings '}'
        {
            if (CurrentSubProgram())
                CurrentSubProgram()->SetKeywords($3->items);
            delete $3;
        }
    | TOK_CONSTBUFFER TOK_STRING TOK_NUMBER
        {
            const std::string name = TakeString($2);
            if (CurrentSubProgram())
                CurrentSubProgram()->SetConstBuffer(name.c_str(), ToInt($3));
        }
    | TOK_BINDCB TOK_STRING TOK_NUMBER
        {
            const std::string name = TakeString($2);
            if (CurrentSubProgram())
                CurrentSubProgram()->BindCB(name.c_str(), ToInt($3));
        }
    | TOK_SETBUFFER TOK_NUMBER TOK_BRACKETNAME
        {
            const std::string name = TakeString($3);
            if (CurrentSubProgram())
                CurrentSubProgram()->AddBufferParam(ToInt($2), name.c_str());
        }
    ;

keyword_strings
    : %empty { $$ = new GrammarStrings; }
    | keyword_strings TOK_STRING { $1->items.push_back(TakeString($2)); $$ = $1; }
    ;

property_value
    : TOK_BRACKETNAME { $$ = PropertyValue($1); }
    ;

float_value
    : TOK_NUMBER { $$ = Constant($1); }
    | property_value
    ;

factor_value
    : TOK_BLENDFACTOR { $$ = Constant($1); }
    | property_value
    ;

blendop_value
    : TOK_BLENDOPERATION { $$ = Constant($1); }
    | property_value
    ;

mask_value
    : TOK_COLORMASKVALUE { $$ = Constant($1); }
    | TOK_OFF { $$ = Constant(0); }
    | property_value
    ;

compare_value
    : TOK_COMPARISON { $$ = Constant($1); }
    | property_value
    ;

stencilop_value
    : TOK_STENCILOP { $$ = Constant($1); }
    | property_value
    ;

face_value
    : TOK_FACE { $$ = Constant($1); }
    | property_value
    ;

switch_value
    : TOK_ON { $$ = Constant(1); }
    | TOK_OFF { $$ = Constant(0); }
    | property_value
    ;

bool_value
    : TOK_ON { $$ = 1; }
    | TOK_OFF { $$ = 0; }
    ;

vector_value
    : '(' float_value ',' float_value ',' float_value ',' float_value ')' { $$ = MakeVector($2, $4, $6, $8); }
    | '(' float_value ',' float_value ',' float_value ')' { $$ = MakeVector($2, $4, $6, nullptr); }
    | TOK_BRACKETNAME
        {
            $$ = new ParserVectorValue;
            $$->m_Name.Init($1);
            FreeParserString($1);
        }
    ;
