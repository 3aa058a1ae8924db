// Guards for the documents that come from outside (contact list, web replies, message bodies) and for the settings
// and language documents on disk, which anyone with the user's files can edit: the tree readers
// descend one call per nesting level, so a document nested deeper than any real one is refused before it is read.
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <string>

// At most this many levels of nesting are read.
constexpr int kMaxDocumentDepth = 256;

// True when the JSON text's objects and arrays (outside strings) nest no deeper than limit.
bool JsonDepthWithin(const std::string& text, int limit = kMaxDocumentDepth);
bool JsonDepthWithin(const std::wstring& text, int limit = kMaxDocumentDepth);
// True when the XML text's elements nest no deeper than limit (an estimate that never counts too few).
bool XmlDepthWithin(const std::string& text, int limit = kMaxDocumentDepth);

// Reads the XML file into the tree the way read_xml does; a file that cannot be read, is no XML or nests deeper than
// the limit throws (std::runtime_error or the reader's own error) and leaves the tree as it was.
void ReadXmlFileWithin(const std::string& path, boost::property_tree::ptree& tree, int limit = kMaxDocumentDepth);
