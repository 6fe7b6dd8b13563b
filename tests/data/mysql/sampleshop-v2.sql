-- Sample shop, version 2, in the style of a mysqldump of it: dump head and
-- tail, each routine and trigger under its own sql_mode and DEFINER, views
-- and routines as their author wrote them.
--
-- Host: localhost    Database: sampleshop
-- ------------------------------------------------------

/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;
/*!40101 SET NAMES utf8mb4 */;
/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;
/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;

--
-- Table structure for table `category`
--

DROP TABLE IF EXISTS `category`;
CREATE TABLE `category` (
  `category_id` tinyint(3) unsigned NOT NULL AUTO_INCREMENT,
  `name` varchar(25) NOT NULL,
  PRIMARY KEY (`category_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

--
-- Table structure for table `product`
--

DROP TABLE IF EXISTS `product`;
CREATE TABLE `product` (
  `product_id` smallint(5) unsigned NOT NULL AUTO_INCREMENT,
  `sku` varchar(40) BINARY NOT NULL,
  `title` varchar(128) NOT NULL,
  `category_id` tinyint(3) unsigned NOT NULL,
  `price` decimal(6,2) NOT NULL DEFAULT 4.99 CHECK (price >= 0),
  `stock` int NOT NULL DEFAULT (1+2),
  `token` char(36) DEFAULT (uuid()),
  PRIMARY KEY (`product_id`),
  KEY `idx_title` (`title`),
  CONSTRAINT `fk_product_category` FOREIGN KEY (`category_id`) REFERENCES `category` (`category_id`) ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

--
-- Table structure for table `customer`
--

DROP TABLE IF EXISTS `customer`;
CREATE TABLE `customer` (
  `customer_id` smallint(5) unsigned NOT NULL AUTO_INCREMENT,
  `first_name` varchar(45) NOT NULL,
  `last_name` varchar(45) NOT NULL,
  `points` int CHECK (points >= 0),
  `active` tinyint(1) NOT NULL DEFAULT 1,
  PRIMARY KEY (`customer_id`),
  CONSTRAINT `ck_names` CHECK (first_name <> last_name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

--
-- Table structure for table `sale`
--

DROP TABLE IF EXISTS `sale`;
CREATE TABLE `sale` (
  `sale_id` int(10) unsigned NOT NULL AUTO_INCREMENT,
  `customer_id` smallint(5) unsigned NOT NULL,
  `product_id` smallint(5) unsigned NOT NULL,
  `amount` decimal(6,2) NOT NULL,
  `sold_at` datetime NOT NULL DEFAULT current_timestamp(),
  PRIMARY KEY (`sale_id`),
  KEY `idx_customer_date` (`customer_id`,`sold_at`),
  CONSTRAINT `fk_sale_customer` FOREIGN KEY (`customer_id`) REFERENCES `customer` (`customer_id`),
  CONSTRAINT `fk_sale_product` FOREIGN KEY (`product_id`) REFERENCES `product` (`product_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

/*!50003 SET @saved_sql_mode       = @@sql_mode */ ;
/*!50003 SET sql_mode              = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION' */ ;
DELIMITER ;;
/*!50003 CREATE*/ /*!50017 DEFINER=`root`@`localhost`*/ /*!50003 TRIGGER `sale_bi` BEFORE INSERT ON `sale` FOR EACH ROW
BEGIN
  IF NEW.amount < 0 THEN SET NEW.amount = 0; END IF;
END */;;
DELIMITER ;
/*!50003 SET sql_mode              = @saved_sql_mode */ ;

--
-- Dumping routines for database 'sampleshop'
--
/*!50003 DROP FUNCTION IF EXISTS `average_price` */;
/*!50003 SET @saved_sql_mode       = @@sql_mode */ ;
/*!50003 SET sql_mode              = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO' */ ;
DELIMITER ;;
CREATE DEFINER=`root`@`localhost` FUNCTION `average_price`(p_category TINYINT UNSIGNED, p_total INT UNSIGNED) RETURNS decimal(8,2) unsigned
    LANGUAGE SQL
    NOT DETERMINISTIC
    READS SQL DATA
    SQL SECURITY DEFINER
    COMMENT 'average price of a category'
BEGIN
  RETURN p_total / (SELECT COUNT(*) FROM product WHERE category_id = p_category);
END ;;
DELIMITER ;
/*!50003 SET sql_mode              = @saved_sql_mode */ ;
/*!50003 DROP PROCEDURE IF EXISTS `restock` */;
/*!50003 SET @saved_sql_mode       = @@sql_mode */ ;
/*!50003 SET sql_mode              = 'NO_ENGINE_SUBSTITUTION' */ ;
DELIMITER ;;
CREATE DEFINER=`shop_admin`@`%` PROCEDURE `restock`(IN p_product SMALLINT UNSIGNED, IN p_count TINYINT UNSIGNED, OUT p_stock INT)
    CONTAINS SQL
    SQL SECURITY DEFINER
BEGIN
  UPDATE product SET stock = stock + p_count WHERE product_id = p_product;
  SELECT stock INTO p_stock FROM product WHERE product_id = p_product;
END ;;
DELIMITER ;
/*!50003 SET sql_mode              = @saved_sql_mode */ ;
/*!50003 DROP PROCEDURE IF EXISTS `rename_customer` */;
/*!50003 SET @saved_sql_mode       = @@sql_mode */ ;
/*!50003 SET sql_mode              = 'STRICT_TRANS_TABLES' */ ;
DELIMITER ;;
CREATE DEFINER=`root`@`localhost` PROCEDURE `rename_customer`(IN p_id SMALLINT UNSIGNED, IN p_name VARCHAR(45))
    MODIFIES SQL DATA
    DETERMINISTIC
    SQL SECURITY INVOKER
UPDATE customer SET last_name = p_name WHERE customer_id = p_id ;;
DELIMITER ;
/*!50003 SET sql_mode              = @saved_sql_mode */ ;

--
-- View structure for view `sales_by_category`
--

/*!50001 DROP VIEW IF EXISTS `sales_by_category`*/;
/*!50001 CREATE ALGORITHM=UNDEFINED */
/*!50013 DEFINER=`root`@`localhost` SQL SECURITY DEFINER */
/*!50001 VIEW `sales_by_category` AS SELECT c.name AS category, SUM(s.amount) AS total_sales
FROM sale s
INNER JOIN product p ON s.product_id = p.product_id
INNER JOIN category c ON p.category_id = c.category_id
GROUP BY c.name
ORDER BY total_sales DESC */;

--
-- View structure for view `product_list`
--

/*!50001 DROP VIEW IF EXISTS `product_list`*/;
/*!50001 CREATE ALGORITHM=UNDEFINED */
/*!50013 DEFINER=`root`@`localhost` SQL SECURITY INVOKER */
/*!50001 VIEW `product_list` AS SELECT c.name AS category,
  GROUP_CONCAT(CONCAT(p.title, _utf8' (', LENGTH(p.sku), ')') ORDER BY p.title SEPARATOR '; ') AS products
FROM category c LEFT OUTER JOIN product p ON p.category_id = c.category_id
GROUP BY c.category_id, c.name */;

--
-- View structure for view `customer_list`
--

/*!50001 DROP VIEW IF EXISTS `customer_list`*/;
/*!50001 CREATE ALGORITHM=UNDEFINED */
/*!50013 DEFINER=`root`@`localhost` SQL SECURITY DEFINER */
/*!50001 VIEW `customer_list` AS SELECT cu.customer_id AS ID, CONCAT(cu.first_name, _utf8' ', cu.last_name) AS name,
  IF(cu.active, _utf8'active', _utf8'') AS notes, COUNT(s.sale_id) AS sales
FROM customer cu LEFT JOIN sale s ON s.customer_id = cu.customer_id
GROUP BY cu.customer_id, name, notes, cu.active
ORDER BY name */;
/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;
/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;
/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;

-- Dump completed
