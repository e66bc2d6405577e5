// What the reader's cleaned copy may keep of a publisher's page: DOMPurify's
// default allow-lists of HTML and SVG elements and attributes, less what the
// copy never shows (scripts, frames, objects, forms, meta, base and link
// elements, templates, MathML) and less data attributes. Names are compared in
// lower case, as DOMPurify compares them.
export const htmlNamespace = "http://www.w3.org/1999/xhtml";
export const svgNamespace = "http://www.w3.org/2000/svg";

const words = (text: string) => new Set(text.trim().split(/\s+/));

export const htmlElements = words(`
  a abbr acronym address area article aside audio b bdi bdo big blink blockquote body br button canvas caption center
  cite code col colgroup content data datalist dd decorator del details dfn dialog dir div dl dt element em fieldset
  figcaption figure font footer h1 h2 h3 h4 h5 h6 head header hgroup hr html i img input ins kbd label legend li main
  map mark marquee menu menuitem meter nav nobr ol optgroup option output p picture pre progress q rp rt ruby s samp
  search section select shadow slot small source spacer span strike strong style sub summary sup table tbody td
  textarea tfoot th thead time title tr track tt u ul var video wbr`);

export const svgElements = words(`
  svg a altglyph altglyphdef altglyphitem animatecolor animatemotion animatetransform circle clippath defs desc ellipse
  filter font g glyph glyphref hkern image line lineargradient marker mask metadata mpath path pattern polygon polyline
  radialgradient rect stop style switch symbol text textpath title tref tspan view vkern
  feblend fecolormatrix fecomponenttransfer fecomposite feconvolvematrix fediffuselighting fedisplacementmap
  fedistantlight fedropshadow feflood fefunca fefuncb fefuncg fefuncr fegaussianblur feimage femerge femergenode
  femorphology feoffset fepointlight fespecularlighting fespotlight fetile feturbulence`);

// Elements that leave with everything inside them when they may not stay; any
// other element that may not stay gives its content to its parent.
export const droppedWithContent = words(`
  script iframe frame frameset noscript noembed noframes embed base meta link template plaintext xmp title head
  annotation-xml math mi mn mo ms mtext audio video colgroup desc foreignobject selectedcontent style svg thead`);

export const attributes = words(`
  accept action align alt autocapitalize autocomplete autopictureinpicture autoplay background bgcolor border capture
  cellpadding cellspacing checked cite class clear color cols colspan command commandfor controls controlslist coords
  crossorigin datetime decoding default dir disabled disablepictureinpicture disableremoteplayback download draggable
  enctype enterkeyhint exportparts face for headers height hidden high href hreflang id inert inputmode integrity ismap
  kind label lang list loading loop low max maxlength media method min minlength multiple muted name nonce noshade
  novalidate nowrap open optimum part pattern placeholder playsinline popover popovertarget popovertargetaction poster
  preload pubdate radiogroup readonly rel required rev reversed role rows rowspan spellcheck scope selected shape size
  sizes slot span srclang start src srcset step style summary tabindex title translate type usemap valign value width
  wrap xmlns
  accent-height accumulate additive alignment-baseline amplitude ascent attributename attributetype azimuth
  basefrequency baseline-shift begin bias by clip clippathunits clip-path clip-rule color-interpolation
  color-interpolation-filters color-profile color-rendering cx cy d dx dy diffuseconstant direction display divisor
  dominant-baseline dur edgemode elevation end exponent fill fill-opacity fill-rule filter filterunits flood-color
  flood-opacity font-family font-size font-size-adjust font-stretch font-style font-variant font-weight fx fy g1 g2
  glyph-name glyphref gradientunits gradienttransform image-rendering in in2 intercept k k1 k2 k3 k4 kerning keypoints
  keysplines keytimes lengthadjust letter-spacing kernelmatrix kernelunitlength lighting-color local marker-end
  marker-mid marker-start markerheight markerunits markerwidth maskcontentunits maskunits mask mask-type mode
  numoctaves offset operator opacity order orient orientation origin overflow paint-order path pathlength
  patterncontentunits patterntransform patternunits pointer-events points preservealpha preserveaspectratio
  primitiveunits r rx ry radius refx refy repeatcount repeatdur restart result rotate scale seed shape-rendering slope
  specularconstant specularexponent spreadmethod startoffset stddeviation stitchtiles stop-color stop-opacity
  stroke-dasharray stroke-dashoffset stroke-linecap stroke-linejoin stroke-miterlimit stroke-opacity stroke
  stroke-width surfacescale systemlanguage tablevalues targetx targety transform transform-origin text-anchor
  text-decoration text-orientation text-rendering textlength u1 u2 unicode values vector-effect viewbox visibility
  version vert-adv-y vert-origin-x vert-origin-y word-spacing writing-mode xchannelselector ychannelselector x x1 x2
  y y1 y2 z zoomandpan
  xlink:href xml:id xlink:title xml:space xmlns:xlink`);

// Attributes whose value is plain text, never an address.
export const textAttributes = words(
  "alt class for id label name pattern placeholder role summary title value style xmlns",
);

export const ariaAttribute = /^aria-[\-\w]+$/;
// A value that could close an element or a comment once the copy is read
// again as HTML.
export const breakingValue = /((--!?|])>)|<\/(style|script|title|xmp|textarea|noscript|iframe|noembed|noframes)/i;
// Text that reads as markup: a leaf element whose serialised content holds
// some would be read again as elements.
export const markupProbe = /<[/\w!]/;
// DOMPurify's test of an attribute that is not plain text: a known scheme, no
// scheme at all, or a word that is not followed by a colon.
export const allowedValue =
  /^(?:(?:(?:f|ht)tps?|mailto|tel|callto|sms|cid|xmpp|matrix):|[^a-z]|[a-z+.\-]+(?:[^a-z+.\-:]|$))/i;
export const valueWhitespace = /[\u0000-\u0020\u00A0\u1680\u180E\u2000-\u2029\u205F\u3000]/g;
export const dataUriElements = words("audio video img source image track");
