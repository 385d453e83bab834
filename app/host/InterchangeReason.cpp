#include "InterchangeReason.h"

#include <regex>
#include <vector>

namespace envcat::host
{
namespace
{
struct Rule
{
    std::regex english;  // the whole reason
    const char* chinese; // $1, $2, … for what the English holds
    bool systemWords;    // $1 is the system's own error text
};

Rule R(const char* english, const char* chinese, bool systemWords = false)
{
    return {std::regex(english), chinese, systemWords};
}

// The library's reasons for a file it cannot read or write, and the words they name
// an entry with. A reason matched by none is shown as it is.
const std::vector<Rule>& Reasons()
{
    static const std::vector<Rule> rules = {
        // The layout of the file.
        R(R"re(malformed CSV: a quoted field is not closed)re",
          "CSV 格式错误：带引号的字段没有结束"),
        R(R"re(malformed CSV: text after the closing quote of a field)re",
          "CSV 格式错误：字段的结束引号之后还有文字"),
        R(R"re(malformed CSV: a quote inside an unquoted field \(quote the whole field and double the quote\))re",
          "CSV 格式错误：没有引号的字段中有引号（请给整个字段加引号，并把其中的引号写两遍）"),
        R(R"re(malformed IDF: '(.*)' where an object's class name was expected)re",
          "IDF 格式错误：此处应为对象的类名，却是“$1”"),
        R(R"re(malformed IDF: the object (.*) is not ended with ';' before the end of the file)re",
          "IDF 格式错误：对象 $1 直到文件末尾都没有以“;”结束"),
        R(R"re(malformed JSON: a \\u escape needs four hex digits)re",
          "JSON 格式错误：\\u 转义需要四位十六进制数字"),
        R(R"re(malformed JSON: a \\u escape holds half a surrogate pair)re",
          "JSON 格式错误：\\u 转义只有半个代理对"),
        R(R"re(malformed JSON: a string is not closed)re", "JSON 格式错误：字符串没有结束"),
        R(R"re(malformed JSON: a string holds a raw control character \(a line break must be written \\n\))re",
          "JSON 格式错误：字符串中有未转义的控制字符（换行应写作 \\n）"),
        R(R"re(malformed JSON: unknown escape \\(.*))re", "JSON 格式错误：未知的转义 \\$1"),
        R(R"re(malformed JSON: a number needs a digit)re", "JSON 格式错误：数中缺少数字"),
        R(R"re(malformed JSON: a number needs a digit after the decimal point)re",
          "JSON 格式错误：小数点后缺少数字"),
        R(R"re(malformed JSON: a number needs a digit in its exponent)re",
          "JSON 格式错误：指数中缺少数字"),
        R(R"re(malformed JSON: the number (.*) is out of range)re",
          "JSON 格式错误：数 $1 超出范围"),
        R(R"re(malformed JSON: unexpected text after the end of the document)re",
          "JSON 格式错误：文档结束后还有文字"),
        R(R"re(malformed JSON: nested more than 64 levels deep)re",
          "JSON 格式错误：嵌套超过 64 层"),
        R(R"re(malformed JSON: the document ends where a value was expected)re",
          "JSON 格式错误：此处应有一个值，文档却已结束"),
        R(R"re(malformed JSON: unexpected character '(.*)')re", "JSON 格式错误：意外的字符“$1”"),
        R(R"re(malformed JSON: a member name in double quotes was expected)re",
          "JSON 格式错误：此处应为双引号括起的成员名"),
        R(R"re(malformed JSON: the member "(.*)" is given twice)re",
          "JSON 格式错误：成员“$1”出现了两次"),
        R(R"re(malformed JSON: ':' was expected after the member name "(.*)")re",
          "JSON 格式错误：成员名“$1”之后应为“:”"),
        R(R"re(malformed JSON: ',' or '\}' was expected)re", "JSON 格式错误：此处应为“,”或“}”"),
        R(R"re(malformed JSON: ',' or '\]' was expected)re", "JSON 格式错误：此处应为“,”或“]”"),
        R(R"re(the file is empty \(a header row was expected\))re", "文件是空的（应有表头行）"),
        R(R"re(unknown header "(.*)"; expected "(.*)" or "(.*)" \(older files end before vapour_permeability or source_edition, or for constructions have no material_type or end before source\))re",
          "未知的表头“$1”；应为“$2”或“$3”（较早的文件在 vapour_permeability 或 source_edition "
          "之前结束，围护结构文件没有 material_type 或在 source 之前结束）"),
        R(R"re(the row has (\d+) fields, the header (\d+))re", "该行有 $1 个字段，表头有 $2 个"),
        R(R"re(the object has (\d+) fields, the class at most (\d+))re",
          "该对象有 $1 个字段，该类最多 $2 个"),
        R(R"re(the object has (\d+) fields, the class needs (\d+))re",
          "该对象有 $1 个字段，该类至少需要 $2 个"),
        R(R"re(a construction's first row must be layer 1, got (.*))re",
          "围护结构的第一行必须是第 1 层，实为 $1"),
        R(R"re(a construction's source belongs on its first row \(layer 1\))re",
          "围护结构的来源应写在它的第一行（第 1 层）"),
        R(R"re(layer (.*) follows layer (\d+) \(the layers of a construction are numbered 1, 2, … in consecutive rows\))re",
          "第 $1 层跟在第 $2 层之后（围护结构的各层应在相邻的行中按 1、2、… 编号）"),
        R(R"re(the construction (.*) has no envcat comment: name the category and type its constructions go into)re",
          "构造 $1 没有 envcat 注释：请指定导入到的大类和类型"),
        R(R"re(this is not an envcat catalog \("(.*)", expected "(.*)"\))re",
          "这不是 envcat 目录文件（“$1”，应为“$2”）"),
        R(R"re(version (.*) is not one this program reads \(it reads version (\d+)\))re",
          "本程序不能读取版本 $1（只能读取版本 $2）"),
        R(R"re(unknown member "(.*)")re", "未知的成员“$1”"),
        R(R"re(the member "(.*)" is missing)re", "缺少成员“$1”"),
        // Values.
        R(R"re("(.*)" is not a finite number)re", "“$1”不是有限的数"),
        R(R"re("(.*)" is not a number)re", "“$1”不是数"),
        R(R"re(the value is not a finite number)re", "该值不是有限的数"),
        R(R"re(the value must be greater than 0, got (.*))re", "该值必须大于 0，实为 $1"),
        R(R"re(the value must be 0 or more, got (.*))re", "该值不能小于 0，实为 $1"),
        R(R"re(must be greater than (.*), got (.*))re", "必须大于 $1，实为 $2"),
        R(R"re(must be at least (.*), got (.*))re", "不能小于 $1，实为 $2"),
        R(R"re(must be at most (.*), got (.*))re", "不能大于 $1，实为 $2"),
        R(R"re(must be an array)re", "必须是数组"),
        R(R"re(must be a text)re", "必须是文字"),
        R(R"re(must be a number)re", "必须是数"),
        R(R"re(must be true or false)re", "必须是 true 或 false"),
        R(R"re(the order must be a whole number)re", "顺序号必须是整数"),
        R(R"re("(.*)" is none of VeryRough, Rough, MediumRough, MediumSmooth, Smooth, VerySmooth)re",
          "“$1”不是 VeryRough、Rough、MediumRough、MediumSmooth、Smooth、VerySmooth 之一"),
        R(R"re(an allowed moisture gain needs the vapour_permeability)re",
          "给出允许的湿度增量时，必须同时给出 vapour_permeability"),
        // Names and entries.
        R(R"re(the name is empty)re", "名称为空"),
        R(R"re(the name is missing)re", "缺少名称"),
        R(R"re(material type "(.*)" appears twice in the file)re",
          "材质类型“$1”在文件中出现了两次"),
        R(R"re(material "(.*)" of type "(.*)" appears twice in the file)re",
          "类型“$2”的材质“$1”在文件中出现了两次"),
        R(R"re(category "(.*)" appears twice in the file)re", "大类“$1”在文件中出现了两次"),
        R(R"re(type "(.*)" of category "(.*)" appears twice in the file)re",
          "大类“$2”的类型“$1”在文件中出现了两次"),
        R(R"re(construction "(.*)" of type "(.*)" appears twice in the file)re",
          "类型“$2”的围护结构“$1”在文件中出现了两次"),
        R(R"re(the material name "(.*)" appears twice in the file \(names are compared without regard to case\))re",
          "材质名称“$1”在文件中出现了两次（名称比较不区分大小写）"),
        R(R"re(the construction name "(.*)" appears twice in the file)re",
          "构造名称“$1”在文件中出现了两次"),
        R(R"re(the material "(.*)" is given twice with different values)re",
          "材质“$1”出现了两次，数值不同"),
        R(R"re(unknown material "(.*)": neither the file nor the catalog has it)re",
          "未知的材质“$1”：文件和目录中都没有"),
        R(R"re(unknown material "(.*)": the file defines no material of that name)re",
          "未知的材质“$1”：文件中没有定义该名称的材质"),
        R(R"re(the material name "(.*)" is ambiguous: the file has it in the types "(.*)" and "(.*)")re",
          "材质名称“$1”不明确：文件中类型“$2”和“$3”下都有"),
        R(R"re(the material name "(.*)" is ambiguous: the catalog has it in the types "(.*)" and "(.*)")re",
          "材质名称“$1”不明确：目录中类型“$2”和“$3”下都有"),
        R(R"re(construction "(.*)" names the material "(.*)", which the catalog does not have)re",
          "围护结构“$1”用到的材质“$2”在目录中不存在"),
        // Project files.
        R(R"re(no construction has id (\d+))re", "目录中没有编号为 $1 的围护结构"),
        R(R"re(no construction (.*))re", "目录中没有围护结构 $1"),
        R(R"re(no location named '(.*)' in the location table)re", "地点表中没有“$1”"),
        R(R"re(unknown key)re", "未知的键"),
        R(R"re(is missing)re", "缺少该项"),
        R(R"re(the (.*) name "(.*)" is not valid UTF-8 \(a legacy code page\?\); it cannot be written to a JSON file unchanged)re",
          "$1名称“$2”不是有效的 UTF-8（旧代码页？），无法原样写入 JSON 文件"),
        R(R"re(the source text "(.*)" is not valid UTF-8)re", "来源文字“$1”不是有效的 UTF-8"),
        // The file itself.
        R(R"re(cannot open the file: (.*))re", "无法打开文件：", true),
        R(R"re(cannot read the file: (.*))re", "无法读取文件：", true),
        R(R"re(not a regular file)re", "不是普通文件"),
        R(R"re(the file is (\d+) bytes, too large to be a catalog \(at most (.*)\))re",
          "文件有 $1 字节，作为目录太大（最多 $2）"),
        R(R"re(the file is larger than a catalog can be \(at most (.*)\))re",
          "文件超过了目录的最大大小（最多 $1）"),
        R(R"re(the file is not text \(it holds a NUL byte\))re", "文件不是文本（含有 NUL 字节）"),
        R(R"re(the file starts with a UTF-8 byte-order mark but is not valid UTF-8)re",
          "文件以 UTF-8 字节顺序标记开头，却不是有效的 UTF-8"),
        R(R"re(the file is not valid UTF-8 text)re", "文件不是有效的 UTF-8 文本"),
        R(R"re(GB 18030 text cannot be converted on this system)re",
          "本系统无法转换 GB 18030 文本"),
        R(R"re(the file is neither UTF-8 nor GB 18030 text)re",
          "文件既不是 UTF-8 也不是 GB 18030 文本"),
        R(R"re(the folder holds neither (.*) nor (.*))re", "该文件夹中既没有 $1 也没有 $2"),
        R(R"re(unknown file type \(the name must end in \.json, \.csv or \.idf\))re",
          "未知的文件类型（文件名须以 .json、.csv 或 .idf 结尾）"),
        R(R"re(the line holds bytes that are not UTF-8, and the file's names and fields read neither as Windows-1252 nor as GB 18030 \(only comments may hold other bytes\))re",
          "该行含有不是 UTF-8 的字节，文件中的名称和字段既不能按 Windows-1252 也不能按 GB 18030 "
          "读取（只有注释可以含有其他字节）"),
        R(R"re(a CSV export goes into a folder \(it writes (.*) and (.*)\), and there is no folder of that name)re",
          "CSV 导出写入一个文件夹（写入 $1 和 $2），但没有该名称的文件夹"),
        R(R"re(this format is not written as one text)re", "该格式不能写成单个文本"),
        R(R"re(no file to import)re", "没有要导入的文件"),
    };
    return rules;
}

// The system's words for the usual file errors.
std::string SystemError(const std::string& text)
{
    static const std::pair<const char*, const char*> kWords[] = {
        {"No such file or directory", "没有该文件或文件夹"},
        {"Permission denied", "没有权限"},
        {"Is a directory", "是一个文件夹"},
        {"Not a directory", "路径中有一项不是文件夹"},
        {"No space left on device", "磁盘空间不足"},
        {"Read-only file system", "文件系统只读"},
    };
    for (const auto& [english, chinese] : kWords)
    {
        if (text == english)
            return chinese;
    }
    return text;
}
} // namespace

std::string ChineseInterchangeReason(const std::string& error)
{
    // "FILE:LINE: field NAME: REASON", each part but the reason optional: the place
    // stays as it is, the words around it and the reason become Chinese.
    for (const Rule& rule : Reasons())
    {
        std::smatch m;
        for (auto start = error.cbegin();; ++start)
        {
            // Only a reason that starts the text or follows ": " is taken.
            const bool atPart =
                start == error.cbegin() ||
                (start - error.cbegin() >= 2 && *(start - 1) == ' ' && *(start - 2) == ':');
            if (atPart && std::regex_match(start, error.cend(), m, rule.english))
            {
                std::string place(error.cbegin(), start);
                static const std::regex field(R"re(^(.*?)field (.*): $)re");
                static const std::regex line(R"re(^line (\d+): )re");
                place = std::regex_replace(place, field, "$1字段 $2：");
                place = std::regex_replace(place, line, "第 $1 行：");
                if (rule.systemWords)
                    return place + rule.chinese + SystemError(m[1].str());
                return place + m.format(rule.chinese);
            }
            if (start == error.cend())
                break;
        }
    }
    return error;
}
} // namespace envcat::host
